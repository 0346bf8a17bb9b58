// Loadmule's arguments as it receives them: the input is cut at zero bytes into arguments (no
// argument can hold one), joined and parsed. A line Telvira builds from the parsed fields must
// parse to the same fields again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "loader/loader_command_line.h"

namespace {

bool SameCommand(const LoaderCommandLine& a, const LoaderCommandLine& b) {
  return a.token == b.token && a.addressText == b.addressText && a.address == b.address &&
         a.item == b.item && a.firmwarePath == b.firmwarePath && a.loaderCount == b.loaderCount &&
         a.slot == b.slot;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> arguments;
  for (std::size_t start = 0; start <= input.size();) {
    const std::size_t zero = std::min(input.find('\0', start), input.size());
    arguments.emplace_back(input.substr(start, zero - start));
    start = zero + 1;
  }
  const std::string line = JoinLoaderArguments(arguments);
  const LoaderCommandLine command = ParseLoaderCommandLine(line);
  // With every field present, none is empty and none holds a tab: Telvira's line for them
  // carries them unchanged.
  if (SplitLoaderFields(line).size() >= 6) {
    LoaderCommandLine expected = command;
    expected.token = kLauncherToken;
    const LoaderCommandLine rebuilt = ParseLoaderCommandLine(
        BuildLoaderCommandLine(command.addressText, command.item, command.firmwarePath,
                               command.loaderCount, command.slot));
    if (!SameCommand(expected, rebuilt)) __builtin_trap();
  }
  return 0;
}

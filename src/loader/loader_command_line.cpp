/*
 * Carries one phone's job across a process start as text. The builder writes six tab-separated
 * fields; on the other side the arguments are joined, split at tabs and picked by position, with
 * numbers clamped and the address packed into one integer. Nothing here reports an error: unusable
 * text turns into a default value, so the caller has to check the token and the address.
 */
#include "loader/loader_command_line.h"

#include <array>
#include <climits>

#include "config/validators.h"

std::string BuildLoaderCommandLine(const std::string& addressText, int item,
                                   const std::string& firmwarePath, int loaderCount, int slot) {
  // The address text and the path must be neither empty nor contain a tab: the reader drops empty
  // fields and counts positions, so every later field would shift.
  return std::string(kLauncherToken) + "\t" + addressText + "\t" + std::to_string(item) + "\t" +
         firmwarePath + "\t" + std::to_string(loaderCount) + "\t" + std::to_string(slot);
}

std::string JoinLoaderArguments(const std::vector<std::string>& arguments) {
  std::string line;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (i) line += '\t';
    line += arguments[i];
  }
  return line;
}

std::vector<std::string> SplitLoaderFields(std::string_view line) {
  std::vector<std::string> fields;
  std::size_t i = 0;
  while (i < line.size()) {
    if (line[i] == '\t') {
      ++i;
      continue;
    }
    const std::size_t end = line.find('\t', i);
    const std::size_t stop = end == std::string_view::npos ? line.size() : end;
    fields.emplace_back(line.substr(i, stop - i));
    // Stops on the tab itself, which the branch above then skips.
    i = stop;
  }
  return fields;
}

int LoaderFieldNumber(std::string_view field) {
  const long long value = DecimalValue(field);
  // Clamped before the cast: 3000000000 becomes 2147483647.
  if (value < INT_MIN) return INT_MIN;
  if (value > INT_MAX) return INT_MAX;
  return static_cast<int>(value);
}

std::uint32_t PhoneAddressFromText(std::string_view text) {
  std::array<int, 4> quad{};
  if (!ParseDottedQuad(text, &quad)) return kNoPhoneAddress;
  std::uint32_t address = 0;
  // The numbers 1, 2, 3, 4 give 0x01020304.
  for (int number : quad) address = (address << 8) | static_cast<std::uint32_t>(number);
  return address;
}

LoaderCommandLine ParseLoaderCommandLine(std::string_view line) {
  const std::vector<std::string> fields = SplitLoaderFields(line);
  auto field = [&](std::size_t n) { return n < fields.size() ? fields[n] : std::string(); };

  LoaderCommandLine command;
  command.token = field(0);
  command.addressText = field(1);
  command.address = PhoneAddressFromText(command.addressText);
  command.item = LoaderFieldNumber(field(2));
  command.firmwarePath = field(3);
  command.loaderCount = LoaderFieldNumber(field(4));
  command.slot = LoaderFieldNumber(field(5));
  return command;
}

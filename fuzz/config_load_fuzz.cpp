// The bytes of a configuration file through a whole File > Open: pass 1 (reading, encoding,
// header search, line splitting and field checks, the phone table) and pass 2 (the duplicate
// and value checks over the table), with the update log each load writes. The CLI's own
// reading of the same file (PhoneLineNumbers) must find the lines the load took as phones.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "answering_ui_host.h"
#include "config/config_load.h"
#include "config/config_state.h"
#include "platform/text_file.h"
#include "scratch_folder.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  UseScratchSettings();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path file = ScratchFolder() / "fleet.csv";
  if (!WriteBinaryFile(file, std::string_view(reinterpret_cast<const char*>(data), size)))
    std::abort();
  ConfigState config;
  config.strStartDir = ScratchFolder().string() + "/";
  AnsweringUiHost ui;
  {
    ConfigLoad load(config);
    load.Open(ui, file.string());
    load.Wait();
    const LoadOutcome& outcome = load.Outcome();
    if (outcome.result == LoadOutcome::kLoaded) {
      const auto lines = PhoneLineNumbers(file, config.fileEncodingChoice);
      if (!lines ||
          lines->size() !=
              static_cast<std::size_t>(outcome.acceptedLines + outcome.rejectedLines) ||
          !std::includes(lines->begin(), lines->end(), outcome.rowLines.begin(),
                         outcome.rowLines.end()))
        __builtin_trap();
    }
    // Every load makes a new log; removing it keeps the next load's name the plain one.
    std::error_code ignored;
    if (!outcome.logPath.empty()) std::filesystem::remove(outcome.logPath, ignored);
  }
  return 0;
}

// The bytes of an address file through the Update Setting Option dialog's load: header search,
// entry-line checks, the error report into the update log, the limits and the FDB and
// phone-book buffers a setting run pushes.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "answering_ui_host.h"
#include "config/config_state.h"
#include "platform/text_file.h"
#include "push/push_state.h"
#include "push/update_setting_options.h"
#include "scratch_folder.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  UseScratchSettings();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path file = ScratchFolder() / "addresses.csv";
  const std::filesystem::path log = ScratchFolder() / "Log.txt";
  if (!WriteBinaryFile(file, std::string_view(reinterpret_cast<const char*>(data), size)) ||
      !WriteBinaryFile(log, {}))
    std::abort();
  // The load appends its report to the update log of the configuration loaded before.
  ConfigState config;
  config.strLogFileName = log.filename().string();
  config.strLogFilePath = log.string();
  PushState push;
  AnsweringUiHost ui;
  UpdateSettingOptions options(ui, push, config);
  options.LoadAddressFile(file.string());
  return 0;
}

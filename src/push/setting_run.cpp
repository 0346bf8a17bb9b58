// The setting run and its start.
#include "push/setting_run.h"

#include <array>
#include <mutex>
#include <thread>

#include "config/validators.h"
#include "globals/telvira_globals.h"
#include "platform/registry.h"
#include "platform/text_file.h"
#include "platform/time_format.h"
#include "platform/ui_host.h"
#include "push/phone_exchange.h"
#include "push/update_setting_options.h"

namespace {

// The commands that could disturb a run: grayed at its start, enabled at its end.
constexpr std::array<int, 6> kRunCommands = {cmd::kUpdateSetting,  cmd::kUpdateFirmware,
                                             cmd::kCreateTemplate, cmd::kOpen,
                                             cmd::kClose,          cmd::kExit};

// Guards the runThread handle: StartSettingRun assigns it and WaitForSettingRun joins it, both
// under this lock.
std::mutex runThreadMutex;
std::thread runThread;
// Written by the run's thread before it ends, read after WaitForSettingRun.
std::mutex resultsTableMutex;
std::string resultsTablePath;

void SetResultsTablePath(std::string path) {
  std::lock_guard<std::mutex> lock(resultsTableMutex);
  resultsTablePath = std::move(path);
}

void ShowMessage(const std::string& text, MessageStyle style) {
  if (pUiHost != nullptr) pUiHost->ShowMessage(text, style);
}

void EnableRunCommands(UiHost* ui, bool enable) {
  if (ui == nullptr) return;
  for (int command : kRunCommands) ui->EnableCommand(command, enable);
}

// bBusy is cleared before the commands come back, so a command chosen at once does not find the
// run still marked busy. Every way out of UpdateSettingProc ends here; otherwise the commands
// would stay gray and StartSettingRun would keep refusing.
void EndRun() {
  bBusy = false;
  EnableRunCommands(pUiHost, true);
}

}  // namespace

// The separator goes in only when the label already holds a part, so config and fdb without
// phoneBook give "Config&FDB".
std::string PartLabel(bool config, bool phoneBook, bool fdb) {
  std::string label;
  auto add = [&label](const char* part) {
    if (!label.empty()) label += '&';
    label += part;
  };
  if (config) add("Config");
  if (phoneBook) add("PhoneBook");
  if (fdb) add("FDB");
  return label;
}

std::string StatusText(int result, const std::string& partLabel) {
  switch (result) {
    case kExchangeSuccess:
      return "Success: " + partLabel;
    case kExchangeNothingToDo:
      return "-";
    case kExchangeConfigError:
      return "Fail: config error";
    case kExchangeLogError:
      return "Fail: log file error";
    default:
      return "Fail: " + partLabel;
  }
}

std::uint32_t PeerAddressValue(const std::string& text) {
  std::array<int, 4> n{};
  if (!ParseDottedQuad(text, &n)) return 0xFFFFFFFFu;
  return (static_cast<std::uint32_t>(n[0]) << 24) | (static_cast<std::uint32_t>(n[1]) << 16) |
         (static_cast<std::uint32_t>(n[2]) << 8) | static_cast<std::uint32_t>(n[3]);
}

// The failed number is whatever did not succeed: 20 phones with 18 successes report 2 failed.
std::string SettingRunSummary(int phones, int successes) {
  return std::to_string(phones) + " phones on CSVFile together.\n" + std::to_string(successes) +
         " update success!\n" + std::to_string(phones - successes) +
         " Failed!\nPlease check update Log file!";
}

std::string LastResultsTablePath() {
  std::lock_guard<std::mutex> lock(resultsTableMutex);
  return resultsTablePath;
}

// The results path is emptied first, so a run that stops because the log cannot be opened does not
// leave the path of an earlier table behind.
void UpdateSettingProc() {
  SetResultsTablePath("");
  TextFileWriter log;
  if (!log.Open(strLogFilePath, TextFileWriter::kAppendExisting)) {
    ShowMessage("Open " + strLogFileName + " file error!", MessageStyle::kError);
    EndRun();
    return;
  }
  log.Write("========================= Update Report =========================\n");
  // The log is not held open by this writer during the exchanges; it is opened again for the
  // summary.
  log.Close();

  // Built once, before the flags are cleared below, and used for the status of each phone.
  const std::string label = PartLabel(bUpdateConfig, bUpdatePhoneBook, bUpdateFdb);
  // Element 0 of workList is the number of rows and the rows follow from element 1: {3, 4, 7, 9}
  // means rows 4, 7 and 9. The loop also stops at the vector's end, should the count be larger
  // than the entries present.
  const int count = workList.empty() ? 0 : workList[0];
  int successes = 0;
  for (int i = 1; i <= count && i < static_cast<int>(workList.size()); ++i) {
    const int row = workList[i];
    Profile::WriteInt("Peer", "IPAddress", PeerAddressValue(phoneTable.Cell(row, col::kIpAddress)));
    phoneTable.SetCell(row, 0, "setting,updating...");
    const int result = UpdatePhoneSetting(row);
    const std::string when = FormatLocalTime(kReportTimeFormat);
    // Only kExchangeSuccess counts. A phone with nothing to do shows "-" in its row and falls into
    // the summary's failed number.
    if (result == kExchangeSuccess) ++successes;
    phoneTable.SetCell(row, 0, StatusText(result, label));
    phoneTable.SetCell(row, 1, when);
  }

  bUpdateConfig = bUpdatePhoneBook = bUpdateFdb = false;
  const std::string tableName = FormatLocalTime("Update%y-%m-%d-%H-%M-%S.csv");
  WriteResultsTable(tableName);
  SetResultsTablePath(strStartDir + tableName);

  const std::string summary = SettingRunSummary(count, successes);
  // A log that cannot be opened here costs only the log entry: the summary box still appears and
  // the run still ends normally.
  if (log.Open(strLogFilePath, TextFileWriter::kAppendExisting)) {
    log.Write(FormatLocalTime(kReportTimeFormat) + "\n" + summary);
    log.Close();
  } else {
    ShowMessage("Open " + strLogFileName + " file error!", MessageStyle::kError);
  }
  ShowMessage(summary, MessageStyle::kInformation);
  EndRun();
}

// The buffers are cleared before the dialog opens because the dialog's address file is loaded
// straight into them; clearing them later would wipe what the user just chose. The flags are set
// only after the dialog is accepted.
bool StartSettingRun(UiHost& ui, const std::function<bool(UpdateSettingOptions&)>& runDialog) {
  if (bBusy) return false;
  // The worker of an earlier run has cleared bBusy as its last act: it is ending.
  WaitForSettingRun();

  byFdbBuffer.fill(0);
  byPhoneBookBuffer.fill(0);
  bUpdateConfig = bUpdatePhoneBook = bUpdateFdb = false;

  UpdateSettingOptions options(ui, byFdbBuffer.data(), byFdbBuffer.size(), byPhoneBookBuffer.data(),
                               byPhoneBookBuffer.size());
  if (!runDialog(options)) return false;
  bUpdateConfig = options.nUpdateConfig != 0;
  bUpdatePhoneBook = options.nUpdatePhoneBook != 0;
  bUpdateFdb = options.nUpdateFdb != 0;

  if (pUiHost == nullptr) pUiHost = &ui;
  // Busy state and gray commands must be in place before the thread starts, because the worker
  // undoes both at its end. Set afterwards, they could overwrite the end of a very short run and
  // leave the program busy for good.
  bBusy = true;
  EnableRunCommands(&ui, false);
  // Taken only now, since WaitForSettingRun above locks the same mutex, which is not recursive.
  std::lock_guard<std::mutex> lock(runThreadMutex);
  runThread = std::thread(UpdateSettingProc);
  return true;
}

// After a join the handle is no longer joinable, so a second call returns at once. The worker
// itself must not call this: it would be waiting for its own end.
void WaitForSettingRun() {
  std::lock_guard<std::mutex> lock(runThreadMutex);
  if (runThread.joinable()) runThread.join();
}

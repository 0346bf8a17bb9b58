// Loading a configuration file: pass 1 on the UI thread, pass 2 on a worker thread.
#include "config/config_load.h"

#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "config/check_phone_row.h"
#include "config/check_unique_column.h"
#include "config/config_file_text.h"
#include "config/config_state.h"
#include "config/header_scan.h"
#include "config/insert_phone_row.h"
#include "config/item_table.h"
#include "config/split_config_line.h"
#include "config/update_log_file.h"
#include "platform/new_file.h"
#include "platform/registry.h"
#include "platform/time_format.h"
#include "platform/ui_host.h"

namespace {

// Walks the cursor past the header, counting its lines; false when the text has none.
bool SkipHeader(LineCursor& cursor, std::int32_t& lineNumber) {
  // The texts outlive the scan: they are built once.
  static const std::string numberLine = NumberLineText();
  static const std::string headingLine = HeadingLineText();
  HeaderScan scan(numberLine, headingLine);
  std::string_view line;
  while (cursor.Next(line)) {
    ++lineNumber;
    if (scan.Feed(line)) return true;
  }
  return false;
}

// A spreadsheet program saves a row it considers used but that holds nothing as a line of
// commas only; like an empty line it is no phone.
bool IsEmptyRow(std::string_view line) {
  return line.find_first_not_of(',') == std::string_view::npos;
}

}  // namespace

void ConfigLoad::Open(UiHost& ui) {
  if (bPass2Running) return;
  Wait();
  LoadOutcome& outcome = m_outcome;
  outcome = {};

  // The load's start time names its update log file.
  const std::string logStem = "Log" + FormatLocalTime(kFileTimeFormat, std::time(nullptr));

  // Choose the file, starting from the one chosen last time.
  const std::string remembered = Profile::GetString("ConfigFile", "SrcName", "Template.csv");
  std::optional<std::string> chosen = ui.ChooseOpenFile(remembered, "CSVfile|*.csv||", "*.csv");
  if (!chosen) {
    outcome.result = LoadOutcome::kCancelled;
    return;
  }

  Profile::WriteString("ConfigFile", "SrcName", *chosen);
  ui.EnableCommand(cmd::kOpen, false);

  // The whole text is read now, so a file that cannot be read to its end changes nothing.
  std::string text;
  if (!ReadConfigFileText(*chosen, text)) {
    outcome.result = LoadOutcome::kOpenFailed;
    ui.ShowMessage("File Sharing Violation Error!", MessageStyle::kPlain);
    ui.EnableCommand(cmd::kOpen, true);
    return;
  }

  // From here on the previous load is gone.
  phoneTable.Clear();
  strConfigFileName = std::filesystem::path(*chosen).filename().string();

  // Another load may have started in this folder within the same second: its log is its own.
  TextFileWriter& log = UpdateLogFile();
  const std::optional<std::string> logName = CreateNewTextFile(log, strStartDir, logStem, ".txt");
  strLogFileName = logName.value_or(logStem + ".txt");
  strLogFilePath = strStartDir + strLogFileName;
  if (!logName) {
    strLogFilePath.clear();
    outcome.result = LoadOutcome::kLogFailed;
    ui.ShowMessage("open" + strLogFileName + "file error!", MessageStyle::kError);
    ui.EnableCommand(cmd::kOpen, true);
    return;
  }

  outcome.logPath = strLogFilePath;

  LineCursor cursor(text);
  std::string_view line;
  std::int32_t lineNumber = 0;
  const bool header = SkipHeader(cursor, lineNumber);
  if (!header) {
    const std::string error = "Read file(" + strConfigFileName +
                              ") head part flag error!! Please use create template function "
                              "create a new config file!";
    log.Write(ReadErrorReportBanner(strConfigFileName) + error);
    log.Close();
    outcome.result = LoadOutcome::kNoHeader;
    ui.ShowMessage(error, MessageStyle::kError);
    ui.EnableCommand(cmd::kOpen, true);
    return;
  }

  // Data lines: each rejected one is reported under one banner with the time it was found.
  outcome.result = LoadOutcome::kLoaded;
  std::vector<PhoneRecord> records;
  std::string message;
  while (cursor.Next(line)) {
    ++lineNumber;
    if (IsEmptyRow(line)) continue;
    if (SplitConfigLine(line, records, message, lineNumber) == 0) continue;
    outcome.rejectedLineNumbers.push_back(lineNumber);
    if (outcome.rejectedLines++ == 0)
      log.Write(ErrorReportBanner(strConfigFileName) + FormatLocalTime(kReportTimeFormat) + "\n");
    log.Write("Line" + std::to_string(lineNumber) + ":\t" + message + "\n");
  }
  std::string().swap(text);  // the rows need the room
  outcome.acceptedLines = static_cast<int>(records.size());

  if (outcome.rejectedLines > 0) {
    log.Write("\n\n");
    if (records.empty()) log.Close();
    ui.ShowMessage("Phone config file(" + strConfigFileName +
                       ") error! \nPlease check the log file(" + strLogFileName + ")!",
                   MessageStyle::kError);
  }

  // The message comes first, then the accepted lines become rows.
  if (!records.empty()) InsertPhoneRows(std::move(records));
  outcome.rowLines = lineNumbers;

  // No phone: nothing for pass 2 to check and nothing to update.
  if (phoneTable.Empty()) {
    log.Close();
    ui.EnableCommand(cmd::kOpen, true);
    ui.EnableCommand(cmd::kUpdateSetting, false);
    ui.EnableCommand(cmd::kUpdateFirmware, false);
    return;
  }

  // No run may start while pass 2 runs: it is the log's only writer until it closes it.
  workList.assign(static_cast<std::size_t>(phoneTable.RowCount()) + 1, 0);
  ui.EnableCommand(cmd::kUpdateSetting, false);
  ui.EnableCommand(cmd::kUpdateFirmware, false);
  bPass2Running = true;
  m_pass2 = std::thread([this, &ui] { m_outcome.checksFailed = !CheckPhoneTable(ui); });
}

std::optional<std::vector<std::int32_t>> PhoneLineNumbers(const std::string& path) {
  std::string text;
  if (!ReadConfigFileText(path, text)) return std::nullopt;
  LineCursor cursor(text);
  std::string_view line;
  std::int32_t lineNumber = 0;
  const bool header = SkipHeader(cursor, lineNumber);
  if (!header) return std::nullopt;
  std::vector<std::int32_t> lines;
  while (cursor.Next(line)) {
    ++lineNumber;
    if (!IsEmptyRow(line)) lines.push_back(lineNumber);
  }
  return lines;
}

void ConfigLoad::Wait() {
  if (m_pass2.joinable()) m_pass2.join();
}

bool CheckPhoneTable(UiHost& ui) {
  const int rows = phoneTable.RowCount();
  TextFileWriter& log = UpdateLogFile();
  if (rows == 0) {
    log.Close();
    ui.EnableCommand(cmd::kOpen, true);
    bPass2Running = false;
    return true;
  }
  log.Write(ErrorReportBanner(strConfigFileName));

  bool failed = false;
  for (int column : {col::kIpAddress, col::kPhoneNumber, col::kDigestId})
    if (!CheckUniqueColumn(rows, column)) failed = true;
  for (int row = 0; row < rows; ++row)
    if (!CheckPhoneRow(row)) failed = true;
  log.Close();

  if (failed)
    ui.ShowMessage("CSV file syntax check error!\nPlease check update log file!",
                   MessageStyle::kError);
  ui.EnableCommand(cmd::kUpdateFirmware, true);
  if (!failed) ui.EnableCommand(cmd::kUpdateSetting, true);
  ui.EnableCommand(cmd::kOpen, true);
  lineNumbers.clear();
  lineNumbers.shrink_to_fit();
  bPass2Running = false;
  return !failed;
}

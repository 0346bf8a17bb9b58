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
#include "config/insert_phone_row.h"
#include "config/item_table.h"
#include "config/split_config_line.h"
#include "config/update_log_file.h"
#include "globals/telvira_globals.h"
#include "platform/registry.h"
#include "platform/time_format.h"
#include "platform/ui_host.h"

namespace {

// Written by pass 1 before pass 2 starts and by pass 2 before it ends; read after the join.
LoadOutcome outcome;
std::thread pass2Thread;

bool Contains(std::string_view line, std::string_view text) {
  return line.find(text) != std::string_view::npos;
}

// A spreadsheet program saves a row it considers used but that holds nothing as a line of
// commas only; like an empty line it is no phone.
bool IsEmptyRow(std::string_view line) {
  return line.find_first_not_of(',') == std::string_view::npos;
}

void JoinPass2() {
  if (pass2Thread.joinable()) pass2Thread.join();
}

}  // namespace

void OnFileOpen(UiHost& ui) {
  if (bPass2Running) return;
  JoinPass2();
  outcome = {};

  // The load's start time names its update log file.
  const std::string logName = "Log" + FormatLocalTime(kFileTimeFormat, std::time(nullptr)) + ".txt";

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
  strLogFileName = logName;
  strLogFilePath = strStartDir + logName;

  TextFileWriter& log = UpdateLogFile();
  if (!log.Open(strLogFilePath, TextFileWriter::kCreate)) {
    outcome.result = LoadOutcome::kLogFailed;
    ui.ShowMessage("open" + strLogFileName + "file error!", MessageStyle::kError);
    ui.EnableCommand(cmd::kOpen, true);
    return;
  }

  // The header ends with a heading line after exactly one number line, or with the
  // second number line.
  LineCursor cursor(text);
  std::string_view line;
  std::int32_t lineNumber = 0;
  int numberLines = 0;
  bool header = false;
  while (!header && cursor.Next(line)) {
    ++lineNumber;
    if (Contains(line, NumberLineText())) ++numberLines;
    header = (numberLines == 1 && Contains(line, HeadingLineText())) || numberLines == 2;
  }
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
  pass2Thread = std::thread([&ui] { CheckPhoneTable(ui); });
}

void WaitForPass2() { JoinPass2(); }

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
  outcome.checksFailed = failed;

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

LoadOutcome LastLoadOutcome() { return outcome; }

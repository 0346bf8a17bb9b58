// Loading a configuration file: pass 1 on the UI thread, pass 2 on a worker thread.
#include "config/config_load.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "config/check_phone_row.h"
#include "config/check_unique_column.h"
#include "config/command_numbers.h"
#include "config/config_file_text.h"
#include "config/config_state.h"
#include "config/file_encoding.h"
#include "config/header_scan.h"
#include "config/insert_phone_row.h"
#include "config/item_table.h"
#include "config/sheet_file.h"
#include "config/split_config_line.h"
#include "config/update_log_file.h"
#include "platform/new_file.h"
#include "platform/registry.h"
#include "platform/time_format.h"
#include "platform/ui_host.h"

namespace {

// Walks the source past the header, counting its rows; false when it has none.
bool SkipHeader(SheetSource& source, std::int32_t& lineNumber) {
  // The texts outlive the scan: they are built once.
  static const std::string numberLine = NumberLineText();
  static const std::string headingLine = HeadingLineText();
  HeaderScan scan(numberLine, headingLine);
  SheetRecord record;
  while (source.Next(record)) {
    lineNumber = record.line;
    if (scan.Feed(record.Joined())) return true;
  }
  return false;
}

// The items the phone takes as text, where a number cell of a workbook has lost what the text
// held (Phone#, digest ID, password).
constexpr int kTextItemColumns[] = {col::kPhoneNumber, col::kDigestId, col::kDigestPassword};

std::string ItemName(int column) {
  return std::string(kItems[column].title) + "(item" + std::to_string(column + 1) + ")";
}

// The first cell of the row's items that is a date, time or error cell, or -1.
int FirstRefusedCell(const SheetRecord& record) {
  for (std::size_t i = 0; i < record.kinds.size() && i < kItemCount; ++i)
    if (record.kinds[i] == CellKind::kDateTime || record.kinds[i] == CellKind::kError)
      return static_cast<int>(i);
  return -1;
}

}  // namespace

void ConfigLoad::Open(UiHost& ui) {
  if (bPass2Running) return;
  Wait();
  m_outcome = {};
  // The load's start time names its update log file.
  const std::string logStem = "Log" + FormatLocalTime(kFileTimeFormat, std::time(nullptr));

  const std::optional<std::string> chosen = ChooseFile(ui);
  if (!chosen) return;
  OpenChosen(ui, *chosen, logStem);
}

void ConfigLoad::OpenPath(UiHost& ui, const std::string& path) {
  if (bPass2Running) return;
  Wait();
  m_outcome = {};
  const std::string logStem = "Log" + FormatLocalTime(kFileTimeFormat, std::time(nullptr));
  Profile::WriteString("ConfigFile", "SrcName", path);
  ui.EnableCommand(cmd::kOpen, false);
  OpenChosen(ui, path, logStem);
}

void ConfigLoad::OpenChosen(UiHost& ui, const std::string& chosen, const std::string& logStem) {
  m_outcome.path = chosen;
  // The whole file is read now, so a file that cannot be read to its end changes nothing.
  // Every check, the table and the phones see CP932, whatever the spreadsheet saved.
  const std::string fileName = std::filesystem::path(chosen).filename().string();
  SheetSource source;
  std::string problem;
  switch (OpenSheetFile(chosen, fileEncodingChoice, source, problem)) {
    case SheetOpen::kRead:
      break;
    case SheetOpen::kCannotOpen:
      ui.ShowMessage("File Sharing Violation Error!", MessageStyle::kPlain);
      return EndEarly(ui, LoadOutcome::kOpenFailed);
    case SheetOpen::kTooLarge:
      ui.ShowMessage("File(" + fileName + ") is larger than " +
                         std::to_string(kConfigFileLimit >> 20) +
                         " MB, more than a spreadsheet holds: it was not read!",
                     MessageStyle::kError);
      return EndEarly(ui, LoadOutcome::kTooLarge);
    case SheetOpen::kNotReadable:
      ui.ShowMessage(NotReadableMessage(fileName, problem), MessageStyle::kError);
      return EndEarly(ui, LoadOutcome::kOpenFailed);
    case SheetOpen::kAmbiguous:
      // Nothing is guessed: the user chooses, and the previous load stays as it was.
      ui.ShowMessage(problem, MessageStyle::kError);
      return EndEarly(ui, LoadOutcome::kEncodingUnclear);
  }
  const TextEncoding encoding = source.Encoding();

  // From here on the previous load is gone.
  phoneTable.Clear();
  strConfigFileName = fileName;
  configFileEncoding = encoding;
  if (!CreateUpdateLog(ui, logStem)) return;

  std::int32_t lineNumber = 0;
  if (!FindHeader(ui, source, lineNumber)) return;
  NumberCellNotes numberCells;
  std::vector<PhoneRecord> records = ReadDataLines(source, numberCells);
  source.Release();  // the rows need the room
  ReportRejectedLines(ui, records.empty());
  ReportNumberCells(ui, numberCells);

  // The message comes first, then the accepted lines become rows.
  if (!records.empty()) InsertPhoneRows(std::move(records));
  m_outcome.rowLines = lineNumbers;
  StartPass2(ui);
}

std::optional<std::string> ConfigLoad::ChooseFile(UiHost& ui) {
  // The chooser starts from the file chosen last time.
  const std::string remembered = Profile::GetString("ConfigFile", "SrcName", "Template.csv");
  std::optional<std::string> chosen = ui.ChooseOpenFile(remembered, kSheetFileFilter, "*.csv");
  if (!chosen) {
    m_outcome.result = LoadOutcome::kCancelled;
    return std::nullopt;
  }
  Profile::WriteString("ConfigFile", "SrcName", *chosen);
  ui.EnableCommand(cmd::kOpen, false);
  return chosen;
}

void ConfigLoad::EndEarly(UiHost& ui, LoadOutcome::Result result) {
  m_outcome.result = result;
  ui.EnableCommand(cmd::kOpen, true);
  TellLoadEnded(ui);
}

void ConfigLoad::TellLoadEnded(UiHost& ui) {
  if (!m_outcome.logPath.empty() && UpdateLogFile().Error() != 0) {
    errno = UpdateLogFile().Error();
    m_outcome.logProblem = FileProblem("The update log file", m_outcome.logPath);
    ui.ShowMessage(m_outcome.logProblem + "!", MessageStyle::kError);
  }
  if (m_loadEnded) m_loadEnded();
}

bool ConfigLoad::CreateUpdateLog(UiHost& ui, const std::string& logStem) {
  // Another load may have started in this folder within the same second: its log is its own.
  const std::optional<std::string> logName =
      CreateNewTextFile(UpdateLogFile(), strStartDir, logStem, ".txt");
  strLogFileName = logName.value_or(logStem + ".txt");
  strLogFilePath = logName ? strStartDir + strLogFileName : std::string();
  if (!logName) {
    ui.ShowMessage("open" + strLogFileName + "file error!", MessageStyle::kError);
    EndEarly(ui, LoadOutcome::kLogFailed);
    return false;
  }
  m_outcome.logPath = strLogFilePath;
  // The log follows the configuration file's encoding, byte-order mark included.
  UpdateLogFile().Write(std::string(FileStart(configFileEncoding)) +
                        ReadAsUtf8Note(strConfigFileName, configFileEncoding));
  return true;
}

bool ConfigLoad::FindHeader(UiHost& ui, SheetSource& source, std::int32_t& lineNumber) {
  if (SkipHeader(source, lineNumber)) return true;
  const std::string error = "Read file(" + strConfigFileName +
                            ") head part flag error!! Please use create template function "
                            "create a new config file!";
  TextFileWriter& log = UpdateLogFile();
  log.Write(ReadErrorReportBanner(strConfigFileName) + error);
  log.Close();
  ui.ShowMessage(error, MessageStyle::kError);
  EndEarly(ui, LoadOutcome::kNoHeader);
  return false;
}

std::vector<PhoneRecord> ConfigLoad::ReadDataLines(SheetSource& source,
                                                   NumberCellNotes& numberCells) {
  // Each rejected line is reported under one banner with the time it was found.
  m_outcome.result = LoadOutcome::kLoaded;
  TextFileWriter& log = UpdateLogFile();
  std::vector<PhoneRecord> records;
  std::string message;
  SheetRecord record;
  while (source.Next(record)) {
    const std::int32_t lineNumber = record.line;
    // A spreadsheet saves a row it considers used but that holds nothing as commas only, and
    // a stray space leaves a row that looks empty: neither is a phone.
    if (record.IsBlank()) continue;
    int item = 0;
    const int refused = FirstRefusedCell(record);
    if (!record.problem.empty()) {
      message = record.problem;
    } else if (refused >= 0) {
      item = refused + 1;
      message =
          RefusedCellMessage(record.Kind(static_cast<std::size_t>(refused)), ItemName(refused));
    } else if (SplitConfigCells(record.cells, records, message, lineNumber, &item) == 0) {
      for (int column : kTextItemColumns)
        if (record.Kind(static_cast<std::size_t>(column)) == CellKind::kNumber)
          numberCells.Note(column, lineNumber);
      continue;
    }
    m_outcome.rejectedLineNumbers.push_back(lineNumber);
    m_outcome.problems.push_back({lineNumber, -1, item - 1, message});
    if (m_outcome.rejectedLines++ == 0)
      log.Write(ErrorReportBanner(strConfigFileName) + FormatLocalTime(kReportTimeFormat) + "\n");
    log.Write("Line" + std::to_string(lineNumber) + ":\t" + message + "\n");
  }
  m_outcome.acceptedLines = static_cast<int>(records.size());
  return records;
}

void ConfigLoad::ReportRejectedLines(UiHost& ui, bool noneAccepted) {
  if (m_outcome.rejectedLines == 0) return;
  TextFileWriter& log = UpdateLogFile();
  log.Write("\n\n");
  if (noneAccepted) log.Close();
  ui.ShowMessage("Phone config file(" + strConfigFileName +
                     ") error! \nPlease check the log file(" + strLogFileName + ")!",
                 MessageStyle::kError);
}

void ConfigLoad::ReportNumberCells(UiHost& ui, const NumberCellNotes& numberCells) {
  if (numberCells.Empty()) return;
  const std::string text = "File(" + strConfigFileName + ") holds numbers where text is taken:\n" +
                           numberCells.Text(ItemName);
  m_outcome.numberCellNotes = text;
  UpdateLogFile().Write(text + "\n");
  ui.ShowMessage(text, MessageStyle::kInformation);
}

void ConfigLoad::StartPass2(UiHost& ui) {
  // No phone: nothing for pass 2 to check and nothing to update.
  if (phoneTable.Empty()) {
    UpdateLogFile().Close();
    ui.EnableCommand(cmd::kOpen, true);
    ui.EnableCommand(cmd::kUpdateSetting, false);
    ui.EnableCommand(cmd::kUpdateFirmware, false);
    TellLoadEnded(ui);
    return;
  }
  // No run may start while pass 2 runs: it is the log's only writer until it closes it.
  workList.assign(static_cast<std::size_t>(phoneTable.RowCount()) + 1, 0);
  ui.EnableCommand(cmd::kUpdateSetting, false);
  ui.EnableCommand(cmd::kUpdateFirmware, false);
  bPass2Running = true;
  m_pass2 = std::thread([this, &ui] {
    std::vector<LoadProblem> problems;
    const bool passed = CheckPhoneTable(ui, &problems);
    m_outcome.checksFailed = !passed;
    // The duplicates and the bad values in file order after the refused lines.
    std::stable_sort(problems.begin(), problems.end(),
                     [](const LoadProblem& a, const LoadProblem& b) { return a.line < b.line; });
    m_outcome.problems.insert(m_outcome.problems.end(), problems.begin(), problems.end());
    TellLoadEnded(ui);
  });
}

std::optional<std::vector<std::int32_t>> PhoneLineNumbers(const std::string& path) {
  SheetSource source;
  std::string problem;
  if (OpenSheetFile(path, fileEncodingChoice, source, problem) != SheetOpen::kRead)
    return std::nullopt;
  std::int32_t lineNumber = 0;
  const bool header = SkipHeader(source, lineNumber);
  if (!header) return std::nullopt;
  std::vector<std::int32_t> lines;
  SheetRecord record;
  while (source.Next(record))
    if (!record.IsBlank()) lines.push_back(record.line);
  return lines;
}

void ConfigLoad::Wait() {
  if (m_pass2.joinable()) m_pass2.join();
}

bool CheckPhoneTable(UiHost& ui, std::vector<LoadProblem>* problems) {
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
    if (!CheckUniqueColumn(rows, column, problems)) failed = true;
  for (int row = 0; row < rows; ++row)
    if (!CheckPhoneRow(row, problems)) failed = true;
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

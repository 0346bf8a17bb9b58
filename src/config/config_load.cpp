// Loading a configuration file: pass 1 on the UI thread, pass 2 on a worker thread.
#include "config/config_load.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "config/config_file_text.h"
#include "config/config_state.h"
#include "config/file_encoding.h"
#include "config/header_scan.h"
#include "config/item_table.h"
#include "config/phone_lines.h"
#include "config/sheet_file.h"
#include "config/split_config_line.h"
#include "config/table_checks.h"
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

}  // namespace

std::string RememberedConfigFile() {
  return Profile::GetString("ConfigFile", "SrcName", "Template.csv");
}

std::string LoadProgressText(const std::string& fileName, LoadStep step, int percent) {
  const std::string head = "Loading " + fileName + ": ";
  switch (step) {
    case LoadStep::kReadingFile:
      return head + "reading the file";
    case LoadStep::kReadingLines:
      return head + "reading the lines " + std::to_string(percent) + "%";
    case LoadStep::kChecking:
      return head + "checking the phones " + std::to_string(percent) + "%";
  }
  return head;
}

void ConfigLoad::Open(UiHost& ui, const std::string& chosen) {
  if (config_.bPass2Running) return;
  Wait();
  onWorker_ = false;
  RunLoad(ui, chosen);
}

void ConfigLoad::OpenOnWorker(UiHost& ui, const std::string& chosen) {
  if (config_.bPass2Running) return;
  Wait();
  onWorker_ = true;
  config_.bPass2Running = true;
  pass2_ = std::thread([this, &ui, chosen] { RunLoad(ui, chosen); });
}

void ConfigLoad::TellProgress(LoadStep step, int done, int total) {
  if (!progress_) return;
  const int percent = total > 0 ? static_cast<int>(100LL * done / total) : 0;
  std::lock_guard lock(progressMutex_);
  if (step == lastStep_ && percent <= lastPercent_) return;
  lastStep_ = step;
  lastPercent_ = percent;
  progress_(step, percent);
}

void ConfigLoad::RunLoad(UiHost& ui, const std::string& chosen) {
  outcome_ = {};
  {
    std::lock_guard lock(progressMutex_);
    lastPercent_ = -1;
  }
  TellProgress(LoadStep::kReadingFile, 0, 0);
  // The load's start time names its update log file.
  const std::string logStem = "Log" + FormatLocalTime(kFileTimeFormat, std::time(nullptr));
  Profile::WriteString("ConfigFile", "SrcName", chosen);
  outcome_.path = chosen;
  // The whole file is read now, so a file that cannot be read to its end changes nothing.
  // Every check, the table and the phones see CP932, whatever the spreadsheet saved.
  const std::string fileName = std::filesystem::path(chosen).filename().string();
  SheetSource source;
  std::string problem;
  switch (OpenSheetFile(chosen, config_.fileEncodingChoice, source, problem)) {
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
  config_.phoneTable.Clear();
  config_.rowLines.clear();
  config_.strConfigFileName = fileName;
  config_.configFileEncoding = encoding;
  if (!CreateUpdateLog(ui, logStem)) return;

  std::int32_t lineNumber = 0;
  if (!FindHeader(ui, source, lineNumber)) return;
  PhoneLines lines = ReadDataLines(source);
  ReportRejectedLines(ui, lines.rows.empty());
  ReportNumberCells(ui, lines.numberCells);

  // The message comes first, then the accepted lines become rows.
  if (!lines.rows.empty()) {
    config_.lineNumbers = std::move(lines.rowLines);
    config_.phoneTable.AppendPacked(std::move(lines.rows), std::move(lines.stores));
  }
  outcome_.rowLines = config_.lineNumbers;
  config_.rowLines = config_.lineNumbers;
  StartPass2(ui);
}

void ConfigLoad::EndEarly(UiHost& ui, LoadOutcome::Result result) {
  outcome_.result = result;
  if (onWorker_) config_.bPass2Running = false;
  TellLoadEnded(ui);
}

void ConfigLoad::TellLoadEnded(UiHost& ui) {
  if (!outcome_.logPath.empty() && log_.Error() != 0) {
    errno = log_.Error();
    outcome_.logProblem = FileProblem("The update log file", outcome_.logPath);
    ui.ShowMessage(outcome_.logProblem + "!", MessageStyle::kError);
  }
  if (loadEnded_) loadEnded_();
}

bool ConfigLoad::CreateUpdateLog(UiHost& ui, const std::string& logStem) {
  // Another load may have started in this folder within the same second: its log is its own.
  ConfigState& c = config_;
  const std::optional<std::string> logName =
      CreateNewTextFile(log_, c.strStartDir, logStem, ".txt");
  c.strLogFileName = logName.value_or(logStem + ".txt");
  c.strLogFilePath = logName ? c.strStartDir + c.strLogFileName : std::string();
  if (!logName) {
    ui.ShowMessage("open" + c.strLogFileName + "file error!", MessageStyle::kError);
    EndEarly(ui, LoadOutcome::kLogFailed);
    return false;
  }
  outcome_.logPath = c.strLogFilePath;
  // The log follows the configuration file's encoding, byte-order mark included.
  log_.Write(std::string(FileStart(c.configFileEncoding)) +
             ReadAsUtf8Note(c.strConfigFileName, c.configFileEncoding));
  return true;
}

bool ConfigLoad::FindHeader(UiHost& ui, SheetSource& source, std::int32_t& lineNumber) {
  if (SkipHeader(source, lineNumber)) return true;
  const std::string& fileName = config_.strConfigFileName;
  const std::string error = "Read file(" + fileName +
                            ") head part flag error!! Please use create template function "
                            "create a new config file!";
  log_.Write(ReadErrorReportBanner(fileName) + error);
  log_.Close();
  ui.ShowMessage(error, MessageStyle::kError);
  EndEarly(ui, LoadOutcome::kNoHeader);
  return false;
}

PhoneLines ConfigLoad::ReadDataLines(SheetSource& source) {
  // Each rejected line is reported under one banner with the time it was found.
  outcome_.result = LoadOutcome::kLoaded;
  PhoneLines lines = ReadPhoneLines(
      source, [this](int done, int total) { TellProgress(LoadStep::kReadingLines, done, total); });
  source.Release();  // the rows need the room
  const std::string& strConfigFileName = config_.strConfigFileName;
  for (const RefusedLine& refused : lines.refused) {
    outcome_.rejectedLineNumbers.push_back(refused.line);
    outcome_.problems.push_back({refused.line, -1, refused.item - 1, refused.message});
    if (outcome_.rejectedLines++ == 0)
      log_.Write(ErrorReportBanner(strConfigFileName) + FormatLocalTime(kReportTimeFormat) + "\n");
    log_.Write("Line" + std::to_string(refused.line) + ":\t" + refused.message + "\n");
  }
  std::vector<RefusedLine>().swap(lines.refused);
  outcome_.acceptedLines = static_cast<int>(lines.rows.size());
  return lines;
}

void ConfigLoad::ReportRejectedLines(UiHost& ui, bool noneAccepted) {
  if (outcome_.rejectedLines == 0) return;
  log_.Write("\n\n");
  if (noneAccepted) log_.Close();
  ui.ShowMessage("Phone config file(" + config_.strConfigFileName +
                     ") error! \nPlease check the log file(" + config_.strLogFileName + ")!",
                 MessageStyle::kError);
}

void ConfigLoad::ReportNumberCells(UiHost& ui, const NumberCellNotes& numberCells) {
  if (numberCells.Empty()) return;
  const std::string text = "File(" + config_.strConfigFileName +
                           ") holds numbers where text is taken:\n" + numberCells.Text(ItemName);
  outcome_.numberCellNotes = text;
  log_.Write(text + "\n");
  ui.ShowMessage(text, MessageStyle::kInformation);
}

void ConfigLoad::StartPass2(UiHost& ui) {
  // No phone: nothing for pass 2 to check and nothing to update.
  if (config_.phoneTable.Empty()) {
    log_.Close();
    if (onWorker_) config_.bPass2Running = false;
    TellLoadEnded(ui);
    return;
  }
  // No run may start while pass 2 runs (the session is not idle): it is the log's only writer
  // until it closes it.
  config_.bPass2Running = true;
  if (onWorker_) return RunPass2(ui);
  pass2_ = std::thread([this, &ui] { RunPass2(ui); });
}

void ConfigLoad::RunPass2(UiHost& ui) {
  std::vector<LoadProblem> problems;
  TellProgress(LoadStep::kChecking, 0, 1);
  const bool passed = CheckPhoneTable(config_, log_, ui, &problems, [this](int done, int total) {
    TellProgress(LoadStep::kChecking, done, total);
  });
  outcome_.checksFailed = !passed;
  // The duplicates and the bad values in file order after the refused lines.
  std::stable_sort(problems.begin(), problems.end(),
                   [](const LoadProblem& a, const LoadProblem& b) { return a.line < b.line; });
  outcome_.problems.insert(outcome_.problems.end(), problems.begin(), problems.end());
  TellLoadEnded(ui);
}

std::optional<std::vector<std::int32_t>> PhoneLineNumbers(const std::string& path,
                                                          EncodingChoice choice) {
  SheetSource source;
  std::string problem;
  if (OpenSheetFile(path, choice, source, problem) != SheetOpen::kRead) return std::nullopt;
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
  if (pass2_.joinable()) pass2_.join();
}

bool CheckPhoneTable(ConfigState& config, TextFileWriter& log, UiHost& ui,
                     std::vector<LoadProblem>* problems,
                     const std::function<void(int done, int total)>& progress) {
  const int rows = config.phoneTable.RowCount();
  if (rows == 0) {
    log.Close();
    config.bPass2Running = false;
    return true;
  }
  log.Write(ErrorReportBanner(config.strConfigFileName));

  const bool failed = !CheckTableItems(config, rows, log, problems, progress);
  log.Close();

  if (failed)
    ui.ShowMessage("CSV file syntax check error!\nPlease check update log file!",
                   MessageStyle::kError);
  config.lineNumbers.clear();
  config.lineNumbers.shrink_to_fit();
  config.bPass2Running = false;
  return !failed;
}

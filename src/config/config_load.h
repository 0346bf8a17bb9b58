// Loading a configuration file (File > Open) in two passes. Pass 1 takes the file the front end
// chose, creates the update log file, finds the header, splits and field-checks every data line
// and fills the phone table of the session's ConfigState; it runs on the calling thread
// (ConfigLoad::Open, the CLI) or on the load's own thread (ConfigLoad::OpenOnWorker, the window,
// whose UI thread then never waits for a file).
// Pass 2 (CheckPhoneTable) runs on one worker thread: the duplicate and the item value checks.
// Both reach the user only through the UiHost given to Open.
#pragma once
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "config/config_file_text.h"
#include "config/phone_lines.h"
#include "config/phone_record.h"
#include "config/sheet_file.h"
#include "platform/text_file.h"

struct ConfigState;
class UiHost;

// A line of the configuration file that the load refused or whose checks failed.
struct LoadProblem {
  std::int32_t line = 0;  // the file's line (as a spreadsheet numbers its rows)
  int row = -1;           // the phone-table row it became; -1: refused, no row
  int column = -1;        // the item's column (item number - 1); -1: the whole line
  std::string message;    // the report's text
};

// How a load ended.
struct LoadOutcome {
  enum Result {
    kNotStarted,       // no load yet
    kOpenFailed,       // the configuration file could not be opened or read
    kTooLarge,         // the configuration file is larger than any fleet's (kConfigFileLimit)
    kLogFailed,        // the update log file could not be created
    kNoHeader,         // the header was not found
    kEncodingUnclear,  // the file reads as CP932 and as UTF-8 and nothing said which it is
    kLoaded,           // the data lines were read (possibly none accepted)
  };
  Result result = kNotStarted;
  int acceptedLines = 0;
  int rejectedLines = 0;
  std::vector<std::int32_t> rejectedLineNumbers;  // the lines refused by pass 1, in file order
  bool checksFailed = false;                      // pass 2 found a duplicate or a bad value
  // Pass 1's refused lines, then pass 2's duplicates and bad values, as the log reports them.
  std::vector<LoadProblem> problems;
  // The configuration-file line of each phone-table row, kept after pass 2 frees its table.
  std::vector<std::int32_t> rowLines;
  std::string logPath;  // the update log file this load created; empty when none
  std::string path;     // the configuration file chosen; empty when none was
  // What the load said about number cells of a workbook in text items; empty when none.
  std::string numberCellNotes;
  // Why the update log could not be written whole; empty when it was. A load with one is a
  // failure: the log it promised is cut or empty.
  std::string logProblem;
};

// What a load's outcome lets run, phones being the rows the table holds: a setting run only
// once the file gave phones and their checks passed; a firmware run once it gave phones. The
// front ends decide from these (the window's menus, telvira-cli's refusals).
inline bool SettingRunMayStart(const LoadOutcome& outcome, int phones) {
  return outcome.result == LoadOutcome::kLoaded && phones > 0 && !outcome.checksFailed;
}
inline bool FirmwareRunMayStart(const LoadOutcome& outcome, int phones) {
  return outcome.result == LoadOutcome::kLoaded && phones > 0;
}
// A load that ended before it read the file's lines (the file could not be read, no update log,
// no header): it says nothing about what may run.
inline bool LoadEndedEarly(const LoadOutcome& outcome) {
  return outcome.result != LoadOutcome::kNotStarted && outcome.result != LoadOutcome::kLoaded;
}

// The steps of a load, as its progress tells them.
enum class LoadStep {
  kReadingFile,   // the file is read whole
  kReadingLines,  // pass 1: its lines are split and checked
  kChecking,      // pass 2: the duplicate and the item value checks
};
// The status bar's text for a load's progress: "Loading fleet.csv: reading the lines 40%".
std::string LoadProgressText(const std::string& fileName, LoadStep step, int percent);

// The file File > Open proposes: the one loaded last (profile ConfigFile/SrcName), else
// "Template.csv".
std::string RememberedConfigFile();

// The loads of configuration files into one ConfigState (command 1328). Open runs pass 1 on the
// calling thread (the UI thread in the window) and starts pass 2, which runs on its own thread
// while Open returns; config.bPass2Running is true until it has ended. Outcome() is whole once
// Wait() has returned.
class ConfigLoad {
 public:
  explicit ConfigLoad(ConfigState& config) : config_(config) {}
  ~ConfigLoad() { Wait(); }
  ConfigLoad(const ConfigLoad&) = delete;
  ConfigLoad& operator=(const ConfigLoad&) = delete;

  // Loads the file at path, chosen by the front end (File > Open's chooser, Open Recent, the
  // CLI's FILE); it is remembered for the next choice. Nothing happens while pass 2 of the
  // previous load runs.
  void Open(UiHost& ui, const std::string& path);
  // Both passes on the load's own thread, so that the calling thread (the window's UI thread)
  // never waits for the file: config.bPass2Running is true from now until the load has ended
  // (no run and no other load starts meanwhile), and every message comes from that thread.
  // Nothing happens while a load runs.
  void OpenOnWorker(UiHost& ui, const std::string& path);
  // Called on the pass-2 thread as its last act, once Outcome() is whole; also when a load
  // ends without pass 2 (on the thread that ran pass 1). Set before Open.
  void SetLoadEnded(std::function<void()> ended) { loadEnded_ = std::move(ended); }
  // Called on the load's threads as it goes on (any of them, one call at a time): the step and
  // how much of it is done, in percent, told again only when that changed. Set before Open.
  void SetProgress(std::function<void(LoadStep step, int percent)> progress) {
    progress_ = std::move(progress);
  }
  // Waits until pass 2 has ended. UI thread; the window calls it only when no message box of
  // pass 2 can be pending (at shutdown, after pass 2 re-enabled File > Open).
  void Wait();
  const LoadOutcome& Outcome() const { return outcome_; }

 private:
  // The steps of Open, in order; each that can end the load says so by returning false.
  bool CreateUpdateLog(UiHost& ui, const std::string& logStem);
  bool FindHeader(UiHost& ui, SheetSource& source, std::int32_t& lineNumber);
  // Reads the lines after the header and reports the refused ones; frees what source read.
  PhoneLines ReadDataLines(SheetSource& source);
  void ReportRejectedLines(UiHost& ui, bool noneAccepted);
  void ReportNumberCells(UiHost& ui, const NumberCellNotes& numberCells);
  void StartPass2(UiHost& ui);
  // A load that ends before any line was read.
  void EndEarly(UiHost& ui, LoadOutcome::Result result);

  // The load's last act: a log that could not be written whole is said (and kept in the
  // outcome), then the load's end is told.
  void TellLoadEnded(UiHost& ui);

  // Open's steps once it may start: pass 1, then pass 2 (on its own thread, or on this one
  // when the load runs on its worker).
  void RunLoad(UiHost& ui, const std::string& path);
  void RunPass2(UiHost& ui);
  // Tells the progress of a step; called from any of the load's threads.
  void TellProgress(LoadStep step, int done, int total);

  ConfigState& config_;
  bool onWorker_ = false;  // the load runs both passes on pass2_
  std::function<void(LoadStep, int)> progress_;
  std::mutex progressMutex_;  // one progress call at a time; guards the two below
  LoadStep lastStep_ = LoadStep::kReadingFile;
  int lastPercent_ = -1;
  TextFileWriter log_;   // the update log: pass 1 writes it, then pass 2 until it closes it
  LoadOutcome outcome_;  // written by pass 1, then by pass 2 until it ends
  std::function<void()> loadEnded_;
  std::thread pass2_;
};

// The lines of a configuration file that a load would take as phones (accepted or rejected):
// the data lines after the header that are not empty. Nothing when the file cannot be read or
// has no header. Reads only; writes nothing.
// choice: how a CSV file's bytes are taken (ConfigState::fileEncodingChoice).
std::optional<std::vector<std::int32_t>> PhoneLineNumbers(const std::string& path,
                                                          EncodingChoice choice);

// Pass 2 over config's phone table as it stands: banner, duplicate checks of the IP address,
// Phone# and digest ID columns, the item value checks of every row, then the message. Reports into
// log and closes it, frees the line-number table and clears bPass2Running. True when nothing
// failed. The body of the pass-2 thread; tests may call it directly. problems, when given, receives
// the duplicates and bad values.
// progress, when given, is told how many of the checks' tasks are done (from any thread).
bool CheckPhoneTable(ConfigState& config, TextFileWriter& log, UiHost& ui,
                     std::vector<LoadProblem>* problems = nullptr,
                     const std::function<void(int done, int total)>& progress = {});

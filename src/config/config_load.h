// Loading a configuration file (File > Open) in two passes. Pass 1 (ConfigLoad::Open) runs on the
// calling thread, the UI thread in the window: it chooses the file, creates the update log
// file, finds the header, splits and field-checks every data line and fills the phone table.
// Pass 2 (CheckPhoneTable) runs on one worker thread: the duplicate and the item value checks.
// Both reach the user only through the UiHost given to Open.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "config/config_file_text.h"
#include "config/phone_record.h"
#include "config/sheet_file.h"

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
    kCancelled,        // the file dialog was cancelled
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

// One load of a configuration file (command 1328). Open runs pass 1 on the calling thread (the
// UI thread in the window) and starts pass 2, which runs on its own thread while Open returns;
// Pass2Running() is true until it has ended. Outcome() is whole once Wait() has returned.
class ConfigLoad {
 public:
  ConfigLoad() = default;
  ~ConfigLoad() { Wait(); }
  ConfigLoad(const ConfigLoad&) = delete;
  ConfigLoad& operator=(const ConfigLoad&) = delete;

  void Open(UiHost& ui);
  // Open with the file already chosen (File > Open Recent); the chooser is not shown.
  void OpenPath(UiHost& ui, const std::string& path);
  // Called on the pass-2 thread as its last act, once Outcome() is whole; also when a load
  // ends without pass 2. Set before Open.
  void SetLoadEnded(std::function<void()> ended) { m_loadEnded = std::move(ended); }
  // Waits until pass 2 has ended. UI thread; the window calls it only when no message box of
  // pass 2 can be pending (at shutdown, after pass 2 re-enabled File > Open).
  void Wait();
  const LoadOutcome& Outcome() const { return m_outcome; }

 private:
  // The steps of Open, in order; each that can end the load says so by returning false.
  std::optional<std::string> ChooseFile(UiHost& ui);
  bool CreateUpdateLog(UiHost& ui, const std::string& logStem);
  bool FindHeader(UiHost& ui, SheetSource& source, std::int32_t& lineNumber);
  std::vector<PhoneRecord> ReadDataLines(SheetSource& source, NumberCellNotes& numberCells);
  void ReportRejectedLines(UiHost& ui, bool noneAccepted);
  void ReportNumberCells(UiHost& ui, const NumberCellNotes& numberCells);
  void StartPass2(UiHost& ui);
  // A load that ends before any line was read: File > Open is given back.
  void EndEarly(UiHost& ui, LoadOutcome::Result result);

  void OpenChosen(UiHost& ui, const std::string& chosen, const std::string& logStem);
  // The load's last act: a log that could not be written whole is said (and kept in the
  // outcome), then the load's end is told.
  void TellLoadEnded(UiHost& ui);

  LoadOutcome m_outcome;  // written by pass 1, then by pass 2 until it ends
  std::function<void()> m_loadEnded;
  std::thread m_pass2;
};

// The lines of a configuration file that a load would take as phones (accepted or rejected):
// the data lines after the header that are not empty. Nothing when the file cannot be read or
// has no header. Reads only; writes nothing.
std::optional<std::vector<std::int32_t>> PhoneLineNumbers(const std::string& path);

// Pass 2 over the phone table as it stands: banner, duplicate checks of the IP address,
// Phone# and digest ID columns, the item value checks of every row, then the message and the
// command states. Closes the update log file and frees the line-number table. True when
// nothing failed. The body of the pass-2 thread; tests may call it directly.
// problems, when given, receives the duplicates and bad values.
bool CheckPhoneTable(UiHost& ui, std::vector<LoadProblem>* problems = nullptr);

// What a run hands back when it has ended: each phone's outcome in work-list order, the counts
// and the files it wrote. The front ends read this; none of them learns an outcome from a
// status text, a menu state or a file-level "last result".
#pragma once
#include <string>
#include <vector>

struct PhoneOutcome {
  int row = -1;         // phone-table row
  std::string address;  // the phone's IP address text (column 3)
  std::string mac;      // the phone's MAC address text (column 2)
  std::string status;   // the text written into the row's "Update result" cell
  std::string time;     // the text written into its "Update time" cell
  bool success = false;
  // Why the phone failed, in words a user can act on ("no answer to the connection within
  // 2 s"); empty on success. The status above stays the described text.
  std::string reason;
};

struct RunResult {
  bool reachedPhones = false;  // false: the run ended before its first phone (no log file)
  std::vector<PhoneOutcome> phones;
  int successes = 0;
  int failures = 0;
  bool stopped = false;          // a stop was asked for before every phone was reached
  std::string logPath;           // the update log file the run appended to
  std::string resultsTablePath;  // empty when no table could be written
  std::string backupPath;        // the folder of the blocks written, as read; empty: none
  // Each file the run could not write whole (log, table, backup, report), with why; a run with
  // any is a failure whatever its phones did.
  std::vector<std::string> fileProblems;
};

// ProblemList: what the main window lists under the phone table: the lines the last load refused
// or whose checks failed (line, item, message), then the boxes of the run going on or last run
// that were not shown because the run was to go on past them or had been stopped (the phone
// named). A double click on an entry selects its row. UI thread.
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "config/config_load.h"

struct ProblemEntry {
  std::string line;     // the configuration file's line, "" when unknown
  std::string item;     // the item's column title, "" for the whole line or a phone's box
  std::string message;  // on one line
  int row = -1;         // the phone-table row to select; -1: none (a refused line)
};

class ProblemList {
 public:
  // A load has ended: its problems replace everything listed. rowLines: each row's line.
  void SetLoad(const std::vector<LoadProblem>& problems, const std::vector<std::int32_t>& rowLines);
  // File > Close, and a new load before it ends.
  void Clear();
  // A run starts: the previous run's boxes go, the load's problems stay.
  void ClearRunProblems();
  // A phone's box that the run went on past. row: the phone's row, -1 when it is none (a
  // restore's phone need not be in the table).
  void AddPhoneProblem(int row, const std::string& phone, const std::string& text);

  const std::vector<ProblemEntry>& Entries() const { return entries_; }
  bool Empty() const { return entries_.empty(); }
  // Whether the load found a fault in this row (the list marks the row).
  bool RowHasLoadProblem(int row) const { return loadRows_.count(row) != 0; }
  // "3 problems" / "1 problem".
  std::string CountText() const;

 private:
  std::vector<ProblemEntry> entries_;
  std::size_t loadEntries_ = 0;  // the first entries are the load's
  std::set<int> loadRows_;
  std::vector<std::int32_t> rowLines_;
};

// A box text as one line of the list: line ends become "; ", trailing ones are dropped.
std::string OneLine(const std::string& text);

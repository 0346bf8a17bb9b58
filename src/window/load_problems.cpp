/*
 * Builds one list in two stretches: the load's entries stand first and the run's entries are
 * appended behind them. loadEntries_ marks the border, so a new run can cut the list back without
 * touching the load's part. The row-to-line table that comes with a load is kept too, because
 * later phone problems look up their line in it.
 */
#include "window/load_problems.h"

#include "config/item_table.h"

std::string OneLine(const std::string& text) {
  std::string line;
  bool pendingBreak = false;
  for (char c : text) {
    if (c == '\n' || c == '\r') {
      // A break is only noted here and written once another character follows, so "a\r\n\nb\n"
      // becomes "a; b" and leading breaks leave nothing.
      pendingBreak = !line.empty();
      continue;
    }
    if (pendingBreak) line += "; ";
    pendingBreak = false;
    line += c;
  }
  return line;
}

void ProblemList::SetLoad(const std::vector<LoadProblem>& problems,
                          const std::vector<std::int32_t>& rowLines) {
  Clear();
  rowLines_ = rowLines;
  for (const LoadProblem& p : problems) {
    ProblemEntry entry;
    entry.line = p.line > 0 ? std::to_string(p.line) : std::string();
    if (p.column >= 0 && p.column < kItemCount) entry.item = kItems[p.column].title;
    entry.message = OneLine(p.message);
    entry.row = p.row;
    if (p.row >= 0) loadRows_.insert(p.row);
    entries_.push_back(std::move(entry));
  }
  loadEntries_ = entries_.size();
}

void ProblemList::Clear() {
  entries_.clear();
  loadEntries_ = 0;
  loadRows_.clear();
  rowLines_.clear();
}

void ProblemList::ClearRunProblems() { entries_.resize(loadEntries_); }

void ProblemList::AddPhoneProblem(int row, const std::string& phone, const std::string& text) {
  ProblemEntry entry;
  if (row >= 0 && static_cast<std::size_t>(row) < rowLines_.size())
    entry.line = std::to_string(rowLines_[static_cast<std::size_t>(row)]);
  entry.message = "Phone " + phone + ": " + OneLine(text);
  entry.row = row;
  entries_.push_back(std::move(entry));
}

std::string ProblemList::CountText() const {
  return std::to_string(entries_.size()) + (entries_.size() == 1 ? " Problem" : " Problems");
}

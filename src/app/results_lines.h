// The lines of a run's results table, taken from the run's own outcomes. Run's thread.
#pragma once
#include <vector>

#include "app/run_result.h"
#include "push/results_table.h"

inline std::vector<ResultsLine> ResultsLinesOf(const RunResult& result) {
  std::vector<ResultsLine> lines;
  lines.reserve(result.phones.size());
  for (const PhoneOutcome& phone : result.phones)
    lines.push_back({phone.row, phone.status, phone.time});
  return lines;
}

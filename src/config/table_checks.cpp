// Pass 2's checks side by side; see table_checks.h.
#include "config/table_checks.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "config/check_phone_row.h"
#include "config/check_unique_column.h"
#include "config/config_load.h"
#include "config/config_state.h"
#include "config/item_table.h"
#include "platform/parallel_tasks.h"

namespace {

// The columns whose values must differ from row to row, in the order of their reports.
constexpr int kUniqueColumns[] = {col::kIpAddress, col::kPhoneNumber, col::kDigestId};
constexpr int kUniqueChecks = static_cast<int>(std::size(kUniqueColumns));
// Rows a task checks: small enough that the cores share the table evenly.
constexpr int kRowsPerTask = 8192;

}  // namespace

bool CheckTableItems(const ConfigState& config, int rows, TextFileWriter& log,
                     std::vector<LoadProblem>* problems,
                     const std::function<void(int done, int total)>& progress) {
  std::atomic<int> tasksDone{0};
  DuplicateGroups duplicates[kUniqueChecks];
  using Fault = std::pair<int, const ItemInfo*>;  // a row and its first failing item
  const int rowTasks = std::max(0, (rows + kRowsPerTask - 1) / kRowsPerTask);
  std::vector<std::vector<Fault>> faults(static_cast<std::size_t>(rowTasks));
  // One read of the table for every task: the tasks read its cells where they lie.
  config.phoneTable.Read([&](const PhoneTable::View& table) {
    const int tasks = kUniqueChecks + rowTasks;
    RunParallel(tasks, UsableCores(), [&](int task) {
      if (task < kUniqueChecks) {
        duplicates[task] = FindDuplicates(table, rows, kUniqueColumns[task], config.lineNumbers,
                                          config.configFileEncoding);
        if (progress) progress(++tasksDone, tasks);
        return;
      }
      const int first = (task - kUniqueChecks) * kRowsPerTask;
      const int end = std::min(rows, first + kRowsPerTask);
      std::vector<Fault>& found = faults[static_cast<std::size_t>(task - kUniqueChecks)];
      for (int row = first; row < end; ++row)
        if (const ItemInfo* fault = FirstFaultyItem(table, row)) found.emplace_back(row, fault);
      if (progress) progress(++tasksDone, tasks);
    });
  });

  bool failed = false;
  for (const DuplicateGroups& groups : duplicates) {
    if (!WriteDuplicates(groups, log)) failed = true;
    if (problems != nullptr)
      problems->insert(problems->end(), groups.problems.begin(), groups.problems.end());
  }
  const std::vector<std::int32_t>& lines = config.lineNumbers;
  for (const std::vector<Fault>& found : faults)
    for (const auto& [row, fault] : found) {
      const std::int32_t line =
          static_cast<std::size_t>(row) < lines.size() ? lines[static_cast<std::size_t>(row)] : 0;
      WriteFaultyRow(line, row, *fault, log, problems);
      failed = true;
    }
  return !failed;
}

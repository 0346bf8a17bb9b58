// The duplicate check of one phone-table column; see check_unique_column.h.
// Equal cells form groups; a hash of the values finds each row's group in one pass, which
// gives the same groups in the same order as comparing every row with every later row.
#include "config/check_unique_column.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_load.h"
#include "config/config_state.h"
#include "config/file_encoding.h"
#include "config/item_table.h"
#include "platform/text_file.h"
#include "platform/time_format.h"

DuplicateGroups FindDuplicates(const PhoneTable::View& table, int rows, int column,
                               const std::vector<std::int32_t>& lineNumbers,
                               TextEncoding encoding) {
  DuplicateGroups groups;
  rows = std::min(rows, table.Rows());
  if (rows < 2 || column < 0 || column >= kItemCount) return groups;
  auto LineOf = [&lineNumbers](int row) {
    return static_cast<std::size_t>(row) < lineNumbers.size()
               ? lineNumbers[static_cast<std::size_t>(row)]
               : 0;
  };
  // Each group is a chain of rows in row order: a value maps to its first row, each row
  // links to the next row of its group, and the first row remembers the chain's last row.
  // The values are the table's own cells: nothing is copied per row.
  std::vector<int> next(static_cast<std::size_t>(rows), -1);
  std::vector<int> last(static_cast<std::size_t>(rows), -1);
  {
    // An open-addressed table of the first row of each value, at most half full: one probe
    // sequence per row and no allocation per value. A slot keeps part of the value's hash,
    // compared before the text, and the row whose cell holds the value.
    struct Slot {
      std::uint32_t hash = 0;
      int row = -1;
    };
    std::size_t capacity = 1;
    while (capacity < static_cast<std::size_t>(rows) * 2) capacity <<= 1;
    std::vector<Slot> firstRowOf(capacity);
    const std::hash<std::string_view> hash;
    // The slots of a large table lie far apart in memory: the hashes of a batch of rows are
    // taken first and their slots fetched while the batch before is placed.
    constexpr int kBatch = 16;
    std::size_t hashes[kBatch];
    for (int batch = 0; batch < rows; batch += kBatch) {
      const int count = std::min(kBatch, rows - batch);
      for (int k = 0; k < count; ++k) {
        hashes[k] = hash(table.Cell(batch + k, column));
        __builtin_prefetch(&firstRowOf[hashes[k] & (capacity - 1)]);
      }
      for (int k = 0; k < count; ++k) {
        const int i = batch + k;
        const std::string_view value = table.Cell(i, column);
        const auto tag = static_cast<std::uint32_t>(hashes[k] >> 32);
        std::size_t at = hashes[k] & (capacity - 1);
        while (firstRowOf[at].row >= 0 &&
               (firstRowOf[at].hash != tag || table.Cell(firstRowOf[at].row, column) != value))
          at = (at + 1) & (capacity - 1);
        Slot& slot = firstRowOf[at];
        if (slot.row < 0) {
          slot = {tag, i};
          last[static_cast<std::size_t>(i)] = i;
        } else {
          const int first = slot.row;
          next[static_cast<std::size_t>(last[static_cast<std::size_t>(first)])] = i;
          last[static_cast<std::size_t>(first)] = i;
        }
      }
    }
  }

  const char* title = kItems[column].title;
  for (int i = 0; i < rows; ++i) {
    // Only first rows have a chain end of their own; a chain of one is no group.
    if (last[static_cast<std::size_t>(i)] < 0 || next[static_cast<std::size_t>(i)] < 0) continue;
    int j = next[static_cast<std::size_t>(i)];
    std::string group = title;
    group += "(" + TextToWrite(encoding, table.Cell(i, column)) + ") duplicate entries: line" +
             std::to_string(LineOf(i)) + ", line" + std::to_string(LineOf(j));
    for (j = next[static_cast<std::size_t>(j)]; j >= 0; j = next[static_cast<std::size_t>(j)])
      group += ", line" + std::to_string(LineOf(j));
    groups.report += group + "\r\n";
    for (j = i; j >= 0; j = next[static_cast<std::size_t>(j)])
      groups.problems.push_back({LineOf(j), j, column, group});
  }
  return groups;
}

bool WriteDuplicates(const DuplicateGroups& groups, TextFileWriter& log) {
  if (groups.report.empty()) return true;
  log.Write(FormatLocalTime(kReportTimeFormat) + " Uniqueness Error\n" + groups.report + "\n");
  return false;
}

bool CheckUniqueColumn(const ConfigState& config, int rows, int column, TextFileWriter& log,
                       std::vector<LoadProblem>* problems) {
  DuplicateGroups groups;
  config.phoneTable.Read([&](const PhoneTable::View& table) {
    groups = FindDuplicates(table, rows, column, config.lineNumbers, config.configFileEncoding);
  });
  if (problems != nullptr)
    problems->insert(problems->end(), groups.problems.begin(), groups.problems.end());
  return WriteDuplicates(groups, log);
}

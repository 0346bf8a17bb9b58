// The duplicate check of one phone-table column; see check_unique_column.h.
// Equal cells form groups; a hash of the values finds each row's group in one pass, which
// gives the same groups in the same order as comparing every row with every later row.
#include "config/check_unique_column.h"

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

bool CheckUniqueColumn(const ConfigState& config, int rows, int column, TextFileWriter& log,
                       std::vector<LoadProblem>* problems) {
  if (rows < 2 || column < 0 || column >= kItemCount) return true;
  const std::vector<std::int32_t>& lineNumbers = config.lineNumbers;
  auto LineOf = [&lineNumbers](int row) {
    return static_cast<std::size_t>(row) < lineNumbers.size()
               ? lineNumbers[static_cast<std::size_t>(row)]
               : 0;
  };
  // Each group is a chain of rows in row order: a value maps to its first row, each row
  // links to the next row of its group, and the first row remembers the chain's last row.
  // The values are the table's own cells, seen under its lock: nothing is copied per row.
  std::vector<int> next(static_cast<std::size_t>(rows), -1);
  std::vector<int> last(static_cast<std::size_t>(rows), -1);
  {
    // An open-addressed table of the first row of each value, at most half full: one probe
    // sequence per row and no allocation per value.
    struct Slot {
      std::string_view value;
      std::uint32_t hash = 0;  // the value's hash, compared before its text
      int row = -1;
    };
    std::size_t capacity = 1;
    while (capacity < static_cast<std::size_t>(rows) * 2) capacity <<= 1;
    std::vector<Slot> firstRowOf(capacity);
    const std::hash<std::string_view> hash;
    config.phoneTable.VisitColumn(column, rows, [&](int i, std::string_view value) {
      const std::size_t full = hash(value);
      const auto tag = static_cast<std::uint32_t>(full >> 32);
      std::size_t at = full & (capacity - 1);
      while (firstRowOf[at].row >= 0 &&
             (firstRowOf[at].hash != tag || firstRowOf[at].value != value))
        at = (at + 1) & (capacity - 1);
      Slot& slot = firstRowOf[at];
      if (slot.row < 0) {
        slot = {value, tag, i};
        last[static_cast<std::size_t>(i)] = i;
      } else {
        const int first = slot.row;
        next[static_cast<std::size_t>(last[static_cast<std::size_t>(first)])] = i;
        last[static_cast<std::size_t>(first)] = i;
      }
    });
  }

  std::string report;
  const char* title = kItems[column].title;
  for (int i = 0; i < rows; ++i) {
    // Only first rows have a chain end of their own; a chain of one is no group.
    if (last[static_cast<std::size_t>(i)] < 0 || next[static_cast<std::size_t>(i)] < 0) continue;
    int j = next[static_cast<std::size_t>(i)];
    std::string group = title;
    group += "(" + TextToWrite(config.configFileEncoding, config.phoneTable.Cell(i, column)) +
             ") duplicate entries: line" + std::to_string(LineOf(i)) + ", line" +
             std::to_string(LineOf(j));
    for (j = next[static_cast<std::size_t>(j)]; j >= 0; j = next[static_cast<std::size_t>(j)])
      group += ", line" + std::to_string(LineOf(j));
    report += group + "\r\n";
    if (problems != nullptr)
      for (j = i; j >= 0; j = next[static_cast<std::size_t>(j)])
        problems->push_back({LineOf(j), j, column, group});
  }
  if (report.empty()) return true;
  log.Write(FormatLocalTime(kReportTimeFormat) + " Uniqueness Error\n" + report + "\n");
  return false;
}

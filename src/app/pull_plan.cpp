/*
 * Builds the work list of a pull from a phone's reply or from the loaded file. For a loaded file,
 * the table rows and the rejected lines, read again from disk, are merged by line number so that
 * the list keeps the file's order. The rejected lines are taken only if the file still matches the
 * table; otherwise they are dropped together and the caller gets a note.
 */
#include "app/pull_plan.h"

#include <algorithm>
#include <map>

#include "config/config_load.h"
#include "config/config_state.h"
#include "config/insert_phone_row.h"
#include "config/item_table.h"
#include "config/sheet_file.h"
#include "config/split_config_line.h"
#include "discovery/phone_reply.h"
#include "push/decode_config_block.h"

namespace {

// Item 29 of a row the templates write.
constexpr const char* kTemplateUpdateFirmware = "yes";

// The file's rejected rows by number, when every loaded row still stands where it was.
std::map<std::int32_t, std::vector<std::string>> RejectedRowsOf(const ConfigState& config,
                                                                const std::string& path,
                                                                const LoadOutcome& load) {
  const PhoneTable& phoneTable = config.phoneTable;
  SheetSource source;
  std::string problem;
  // A file that cannot be read gives the empty map, just as each mismatch below does.
  if (OpenSheetFile(path, config.fileEncodingChoice, source, problem) != SheetOpen::kRead)
    return {};
  std::set<std::int32_t> wanted(load.rejectedLineNumbers.begin(), load.rejectedLineNumbers.end());
  // Turns the load's list around: from a line number to the table row that came from it.
  std::map<std::int32_t, int> rowAt;
  for (std::size_t r = 0; r < load.rowLines.size(); ++r)
    rowAt[load.rowLines[r]] = static_cast<int>(r);
  std::map<std::int32_t, std::vector<std::string>> rejected;
  std::size_t rowsSeen = 0;
  SheetRecord record;
  while (source.Next(record)) {
    if (wanted.count(record.line)) rejected[record.line] = record.cells;
    const auto row = rowAt.find(record.line);
    if (row == rowAt.end()) continue;
    std::vector<PhoneRecord> records;
    std::string message;
    if (SplitConfigCells(record.cells, records, message, record.line) != 0) return {};
    const PhoneTable::Row now = MakePhoneRow(records.front());
    const PhoneTable::Row loaded = phoneTable.GetRow(row->second);
    // Columns before kMac are left out, so a difference there does not count as a change; one
    // differing cell from kMac on gives up all the rejected lines.
    if (!std::equal(now.begin() + col::kMac, now.end(), loaded.begin() + col::kMac)) return {};
    ++rowsSeen;
  }
  if (rowsSeen != rowAt.size() || rejected.size() != wanted.size()) return {};
  return rejected;
}

}  // namespace

PullRow PullRowOfReply(const PhoneRow& reply) {
  PullRow row;
  row.items[col::kUpdateResult] = row.items[col::kUpdateTime] = "-";
  row.items[col::kMac] = reply.mac;
  row.items[col::kIpAddress] = reply.ipAddress;
  row.items[col::kUpdateFirmware] = kTemplateUpdateFirmware;
  return row;
}

PullRow PullRowOfTable(const PhoneTable& table, int row, bool read) {
  PullRow pull;
  pull.items = FileItemsOfTableRow(table.GetRow(row));
  // Results of an earlier run are not carried over; both cells go back to "-".
  pull.items[col::kUpdateResult] = pull.items[col::kUpdateTime] = "-";
  pull.read = read;
  pull.tableRow = row;
  return pull;
}

std::vector<PullRow> PullRowsOfLoadedFile(const ConfigState& config, const std::string& path,
                                          const LoadOutcome& load, const std::set<int>& readRows,
                                          std::string& note) {
  const PhoneTable& phoneTable = config.phoneTable;
  // (line number, row) in line order; rejected lines first become rows of their own.
  std::multimap<std::int32_t, PullRow> byLine;
  const int rows = phoneTable.RowCount();
  for (int r = 0; r < rows; ++r) {
    // A row without a recorded line sorts after the others, and the multimap keeps equal keys in
    // insertion order: with 3 line numbers for 5 rows, rows 3 and 4 come last, in that order.
    const std::int32_t line =
        r < static_cast<int>(load.rowLines.size()) ? load.rowLines[r] : INT32_MAX;
    byLine.emplace(line, PullRowOfTable(phoneTable, r, readRows.count(r) > 0));
  }
  if (!load.rejectedLineNumbers.empty()) {
    const std::map<std::int32_t, std::vector<std::string>> rejected =
        RejectedRowsOf(config, path, load);
    // Empty can only mean that the check failed, because at least one line was wanted and a
    // successful read returns them all.
    if (rejected.empty()) {
      note = "the " + std::to_string(load.rejectedLineNumbers.size()) +
             " rejected rows are left out: the file has changed since it was loaded";
    }
    for (const auto& [number, cells] : rejected) {
      PullRow kept;
      kept.read = false;
      kept.keptRow = true;
      kept.cells = cells;
      byLine.emplace(number, std::move(kept));
    }
  }
  std::vector<PullRow> ordered;
  ordered.reserve(byLine.size());
  for (auto& [line, row] : byLine) ordered.push_back(std::move(row));
  return ordered;
}

// The item value checks of one phone-table row; see check_phone_row.h.
#include "config/check_phone_row.h"

#include <string>

#include "config/config_load.h"
#include "config/config_state.h"
#include "config/item_table.h"
#include "platform/text_file.h"
#include "platform/time_format.h"

// The result points into kItems and not into the table, so it may be used after the view is gone.
const ItemInfo* FirstFaultyItem(const PhoneTable::View& table, int row) {
  // A row outside the table is checked as empty cells.
  const PhoneTable::RowView cells =
      row >= 0 && row < table.Rows() ? table.Cells(row) : PhoneTable::RowView{};
  for (const ItemInfo& item : kItems)
    if (!ItemValueOk(item.column, cells[static_cast<std::size_t>(item.column)])) return &item;
  return nullptr;
}

void WriteFaultyRow(std::int32_t line, int row, const ItemInfo& fault, TextFileWriter& log,
                    std::vector<LoadProblem>* problems) {
  log.Write(FormatLocalTime(kReportTimeFormat) + " Syntax Error\nline" + std::to_string(line) +
            ": " + fault.checkMessage + "\n\n");
  if (problems != nullptr) problems->push_back({line, row, fault.column, fault.checkMessage});
}

// Reports at most one fault per row, the first found. With lineNumbers {2, 3, 5}, a fault in row 2
// is logged as "line5: " and the item's message.
bool CheckPhoneRow(const ConfigState& config, int row, TextFileWriter& log,
                   std::vector<LoadProblem>* problems) {
  const ItemInfo* fault = nullptr;
  // The table is needed only for the search; the report is written after Read has returned, from
  // the item pointer alone.
  config.phoneTable.Read(
      [&](const PhoneTable::View& table) { fault = FirstFaultyItem(table, row); });
  if (!fault) return true;
  const std::vector<std::int32_t>& lines = config.lineNumbers;
  std::int32_t line = row >= 0 && static_cast<std::size_t>(row) < lines.size()
                          ? lines[static_cast<std::size_t>(row)]
                          : 0;
  WriteFaultyRow(line, row, *fault, log, problems);
  return false;
}

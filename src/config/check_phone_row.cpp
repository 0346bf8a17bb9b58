// The item value checks of one phone-table row; see check_phone_row.h.
#include "config/check_phone_row.h"

#include <string>

#include "config/config_load.h"
#include "config/config_state.h"
#include "config/item_table.h"
#include "platform/text_file.h"
#include "platform/time_format.h"

namespace {

// The first failing item of the row, or nullptr when all pass. Items are taken in ascending
// order.
const ItemInfo* FirstFault(const PhoneTable::RowView& r) {
  for (const ItemInfo& item : kItems)
    if (!ItemValueOk(item.column, r[item.column])) return &item;
  return nullptr;
}

}  // namespace

bool CheckPhoneRow(const ConfigState& config, int row, TextFileWriter& log,
                   std::vector<LoadProblem>* problems) {
  const ItemInfo* fault = nullptr;
  config.phoneTable.VisitRow(
      row, [&fault](const PhoneTable::RowView& cells) { fault = FirstFault(cells); });
  if (!fault) return true;
  const std::vector<std::int32_t>& lines = config.lineNumbers;
  std::int32_t line = row >= 0 && static_cast<std::size_t>(row) < lines.size()
                          ? lines[static_cast<std::size_t>(row)]
                          : 0;
  log.Write(FormatLocalTime(kReportTimeFormat) + " Syntax Error\nline" + std::to_string(line) +
            ": " + fault->checkMessage + "\n\n");
  if (problems != nullptr) problems->push_back({line, row, fault->column, fault->checkMessage});
  return false;
}

// The item value checks of one phone-table row; see check_phone_row.h.
#include "config/check_phone_row.h"

#include <string>

#include "config/config_load.h"
#include "config/config_state.h"
#include "config/item_table.h"
#include "config/update_log_file.h"
#include "platform/time_format.h"

namespace {

// The first failing item of the row, or nullptr when all pass. Items are taken in ascending
// order.
const ItemInfo* FirstFault(const PhoneTable::Row& r) {
  for (const ItemInfo& item : kItems)
    if (!ItemValueOk(item.column, r[item.column])) return &item;
  return nullptr;
}

}  // namespace

bool CheckPhoneRow(int row, std::vector<LoadProblem>* problems) {
  const ItemInfo* fault = FirstFault(phoneTable.GetRow(row));
  if (!fault) return true;
  std::int32_t line = row >= 0 && static_cast<std::size_t>(row) < lineNumbers.size()
                          ? lineNumbers[static_cast<std::size_t>(row)]
                          : 0;
  UpdateLogFile().Write(FormatLocalTime(kReportTimeFormat) + " Syntax Error\nline" +
                        std::to_string(line) + ": " + fault->checkMessage + "\n\n");
  if (problems != nullptr) problems->push_back({line, row, fault->column, fault->checkMessage});
  return false;
}

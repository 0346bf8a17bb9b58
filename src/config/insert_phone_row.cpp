// Phone records to phone-table rows; see insert_phone_row.h.
#include "config/insert_phone_row.h"

#include "config/config_state.h"
#include "config/item_table.h"
#include "config/time_zones.h"
#include "config/validators.h"

PhoneTable::RowView PhoneRowOfItems(const std::array<std::string_view, kItemCount>& items) {
  PhoneTable::RowView row = items;
  std::string_view zone = row[col::kTimeZone];
  row[col::kTimeZone] = {};
  if (CheckDigits(zone, 3) && CheckRange(zone, 1, kTimeZoneCount))
    row[col::kTimeZone] = TimeZoneName(static_cast<int>(DecimalValue(zone)));
  return row;
}

namespace {
// The row's cells as views into the record (and the time-zone table for column 26).
PhoneTable::RowView RowViewOf(const PhoneRecord& record) { return PhoneRowOfItems(record.Items()); }
}  // namespace

PhoneTable::Row MakePhoneRow(const PhoneRecord& record) {
  PhoneTable::RowView view = RowViewOf(record);
  PhoneTable::Row row;
  for (std::size_t c = 0; c < row.size(); ++c) row[c] = view[c];
  return row;
}

int InsertPhoneRow(PhoneTable& table, const PhoneRecord& record) {
  return table.AppendRow(MakePhoneRow(record));
}

void InsertPhoneRows(ConfigState& config, std::vector<PhoneRecord> records) {
  PhoneTable& phoneTable = config.phoneTable;
  std::vector<std::int32_t>& lineNumbers = config.lineNumbers;
  std::size_t first = static_cast<std::size_t>(phoneTable.RowCount());
  lineNumbers.resize(first + records.size());
  for (std::size_t i = 0; i < records.size(); ++i) lineNumbers[first + i] = records[i].lineNumber;
  // Each record is freed once its row holds its cells (the row before the one asked for has
  // been packed): the table grows as the records shrink.
  phoneTable.AppendRows(static_cast<int>(records.size()), [&records](int i) {
    if (i > 0) std::string().swap(records[static_cast<std::size_t>(i - 1)].fields);
    return RowViewOf(records[static_cast<std::size_t>(i)]);
  });
}

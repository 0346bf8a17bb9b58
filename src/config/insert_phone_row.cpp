// Phone records to phone-table rows; see insert_phone_row.h.
#include "config/insert_phone_row.h"

#include "config/time_zones.h"
#include "config/validators.h"
#include "globals/telvira_globals.h"

namespace {
constexpr int kTimeZoneColumn = 26;
}

PhoneTable::Row MakePhoneRow(const PhoneRecord& record) {
  auto items = record.Items();
  PhoneTable::Row row;
  for (int c = 0; c < PhoneTable::kColumns; ++c)
    if (c != kTimeZoneColumn) row[static_cast<std::size_t>(c)] = items[static_cast<std::size_t>(c)];
  std::string_view zone = items[kTimeZoneColumn];
  if (CheckDigits(zone, 3) && CheckRange(zone, 1, kTimeZoneCount))
    row[kTimeZoneColumn] = TimeZoneName(static_cast<int>(DecimalValue(zone)));
  return row;
}

int InsertPhoneRow(const PhoneRecord& record) { return phoneTable.AppendRow(MakePhoneRow(record)); }

void InsertPhoneRows(std::vector<PhoneRecord> records) {
  // One exactly sized block of rows, handed to the table whole: growing the table row by row
  // would copy it again and again and, for a large fleet, hold two copies at once.
  std::vector<PhoneTable::Row> rows;
  rows.reserve(records.size());
  std::size_t first = static_cast<std::size_t>(phoneTable.RowCount());
  lineNumbers.resize(first + records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    rows.push_back(MakePhoneRow(records[i]));
    lineNumbers[first + i] = records[i].lineNumber;
    std::string().swap(records[i].fields);
  }
  records.clear();
  records.shrink_to_fit();
  phoneTable.AppendRows(std::move(rows));
}

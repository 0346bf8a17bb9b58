// Turning accepted phone records into phone-table rows: every column holds its item's text
// as it stood in the file, except the time-zone column, which shows the zone's name.
// Called by pass 1 of a load on the thread that loads the file.
#pragma once
#include <array>
#include <string_view>
#include <vector>

#include "config/phone_record.h"
#include "config/phone_table.h"

// The row of an accepted line's items 1 to 29: views into items (and into the time-zone table
// for the time-zone column).
PhoneTable::RowView PhoneRowOfItems(const std::array<std::string_view, kItemCount>& items);

// The row for one record.
PhoneTable::Row MakePhoneRow(const PhoneRecord& record);

struct ConfigState;

// Appends one record to the table; the new row's index.
int InsertPhoneRow(PhoneTable& table, const PhoneRecord& record);

// Appends all records, in their order, to config's phone table as one change, and makes its
// line-number table: one entry per new row holding the line its record came from. Each
// record's texts are freed as soon as its row is made.
void InsertPhoneRows(ConfigState& config, std::vector<PhoneRecord> records);

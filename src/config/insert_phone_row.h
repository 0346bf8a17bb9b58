// Turning accepted phone records into phone-table rows: every column holds its item's text
// as it stood in the file, except the time-zone column, which shows the zone's name.
// Called by pass 1 of a load on the thread that loads the file.
#pragma once
#include <vector>

#include "config/phone_record.h"
#include "config/phone_table.h"

// The row for one record.
PhoneTable::Row MakePhoneRow(const PhoneRecord& record);

// Appends one record to the phone table; the new row's index.
int InsertPhoneRow(const PhoneRecord& record);

// Appends all records, in their order, to the phone table as one change, and makes the
// line-number table: one entry per new row holding the line its record came from. Each
// record's texts are freed as soon as its row is made.
void InsertPhoneRows(std::vector<PhoneRecord> records);

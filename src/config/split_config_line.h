// SplitConfigLine: the field checks of one data line of a configuration file. It tests the
// shape of the line and of each item (count, empty items, length, forbidden characters) and
// either appends one phone record or fills message with the one reason for rejecting it.
// Runs on the thread that loads the file; touches only its arguments.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/phone_record.h"

// cells: the row's cells as the sheet reader gave them (a quoted CSV cell without its quotes);
// cells past the 31st are never looked at. Otherwise as SplitConfigLine.
int SplitConfigCells(const std::vector<std::string>& cells, std::vector<PhoneRecord>& records,
                     std::string& message, std::int32_t lineNumber, int* faultyItem = nullptr);

// line: the line without its line end, split at every comma. Returns 0 when a record was appended
// to records, non-zero when the line was rejected (message then holds the reason, records is
// unchanged). faultyItem, when given, receives the item number (1 to 29) the reason is about, or 0
// when it is about the whole line.
int SplitConfigLine(std::string_view line, std::vector<PhoneRecord>& records, std::string& message,
                    std::int32_t lineNumber, int* faultyItem = nullptr);

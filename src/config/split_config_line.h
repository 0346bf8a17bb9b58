// SplitConfigLine: the field checks of one data line of a configuration file. It tests the
// shape of the line and of each item (count, empty items, length, forbidden characters) and
// either appends one phone record or fills message with the one reason for rejecting it.
// Runs on the thread that loads the file; touches only its arguments.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/item_table.h"
#include "config/phone_record.h"

// The field checks of a row given as views, without making a record: 0 when the row is accepted
// (items then holds items 1 to 29, views into cells' texts), non-zero with message and
// faultyItem set as SplitConfigCells sets them. Cells past the 31st are never looked at.
// forbiddenPossible false: the caller has seen that no cell holds a character no item may hold
// (HoldsForbiddenCharacter over the row's whole text), and the cells are not looked at for one.
int CheckConfigCells(std::span<const std::string_view> cells,
                     std::array<std::string_view, kItemCount>& items, std::string& message,
                     int* faultyItem = nullptr, bool forbiddenPossible = true);

// Whether text holds a character that no item from 3 on may hold (backslash, "+", "=", "%",
// "#", "@", "$" or a zero byte). Fast over a whole line.
bool HoldsForbiddenCharacter(std::string_view text);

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

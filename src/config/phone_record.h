// PhoneRecord: one accepted data line of a configuration file on its way from the line
// splitter to the phone table: the texts of items 1 to 29 and the line's number in the file.
// A load may hold 100,000 of them before the rows are added, so the texts share one buffer.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "config/item_table.h"

struct PhoneRecord {
  // The texts of items 1 to 29 in item order, each followed by a zero byte. The line
  // splitter refuses zero bytes inside items, so every text ends at its own zero byte.
  std::string fields;
  std::int32_t lineNumber = 0;

  // Items 1 to 29 as views into fields (index = item number - 1); all empty for a record
  // that holds no fields.
  std::array<std::string_view, kItemCount> Items() const;
};

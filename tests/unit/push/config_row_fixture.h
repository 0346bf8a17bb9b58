// What the tests of the configuration block share: a row that passes every check, and a block
// as a phone might hold it, a pattern with no zero runs so that a missing or extra write shows.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "config/item_table.h"
#include "config/phone_table.h"
#include "config/time_zones.h"
#include "push/config_block.h"
#include "push/encode_config_block.h"

inline PhoneTable::Row GoodConfigRow() {
  const char* cells[] = {"-",
                         "-",
                         "00:11:22:33:44:55",
                         "192.168.1.104",
                         "1001",
                         "user1001",
                         "secret",
                         "255.255.255.0",
                         "192.168.1.1",
                         "192.168.1.2",
                         "NULL",
                         "ENABLE",
                         "192.168.1.5",
                         "Sip.Example",
                         "RFC2833",
                         "5060",
                         "5062",
                         "10000",
                         "184",
                         "Tone3",
                         "G.711U",
                         "23",
                         "11",
                         "DISABLE",
                         "ENABLE",
                         "192.168.1.7",
                         "",
                         "NO",
                         "YES"};
  PhoneTable::Row row;
  for (int c = 0; c < PhoneTable::kColumns; ++c) row[c] = cells[c];
  row[col::kTimeZone] = TimeZoneName(61);
  return row;
}

inline std::vector<std::uint8_t> PhoneBlockPattern() {
  std::vector<std::uint8_t> b(kConfigBlockSize);
  for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return b;
}

// The pattern block with row encoded into it; the encoding must succeed.
inline std::vector<std::uint8_t> EncodedPattern(const PhoneTable::Row& row) {
  std::vector<std::uint8_t> b = PhoneBlockPattern();
  EXPECT_TRUE(EncodeConfigRow(b.data(), row));
  return b;
}

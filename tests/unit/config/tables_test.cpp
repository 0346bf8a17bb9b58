// The item table agrees with the header texts and limits; the time-zone lookups go both ways.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "config/item_table.h"
#include "config/time_zones.h"

namespace {

TEST(ItemTable, HeadingsAndNumbersMakeTheHeaderLines) {
  std::string headings, numbers;
  for (int n = 1; n <= kItemCount; ++n) {
    headings += std::string(n > 1 ? "," : "") + kItems[n - 1].heading;
    numbers += (n > 1 ? "," : "") + std::to_string(n);
    EXPECT_LE(std::strlen(kItems[n - 1].title), 29u) << n;
  }
  EXPECT_EQ(headings, kHeadingLineText);
  EXPECT_EQ(numbers, kNumberLineText);
}

TEST(ItemTable, LimitsOfTheFieldChecks) {
  struct Case {
    int item;
    const char* title;
    int max;
    bool empty;
  } cases[] = {
      {3, "MAC address", 17, true},
      {6, "Digest Authentic ID", 32, false},
      {7, "Digest Authentic Password", 32, false},
      {10, "Primary DNS", 15, true},
      {13, "SIP server IP address", 40, true},
      {14, "SIP domain name", 32, true},
      {26, "NTP server address", 15, true},
      {27, "Time zone", 5, false},
      {29, "Update firmware", 12, false},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(kItems[c.item - 1].title, c.title);
    EXPECT_EQ(kItems[c.item - 1].maxLength, c.max) << c.item;
    EXPECT_EQ(kItems[c.item - 1].emptyAllowed, c.empty) << c.item;
  }
  int emptyAllowed = 0;
  for (const ItemInfo& info : kItems) emptyAllowed += info.emptyAllowed;
  EXPECT_EQ(emptyAllowed, 6);  // items 3, 10, 11, 13, 14 and 26
}

TEST(TimeZones, NumbersAndNamesMapBothWays) {
  EXPECT_STREQ(TimeZoneName(1), "(GMT-12:00)Eniwetok,Kwajalein");
  EXPECT_STREQ(TimeZoneName(25), "(GMT)Dublin,Edinburgh,London,Lisbon");
  EXPECT_STREQ(TimeZoneName(61), "(GMT+09:00)Tokyo,Osaka,Sapporo");
  EXPECT_STREQ(TimeZoneName(74), "(GMT+13:00)Nuku'alofa");
  for (int n : {0, -1, 75}) EXPECT_EQ(TimeZoneName(n), nullptr) << n;
  for (int n = 1; n <= kTimeZoneCount; ++n) {
    ASSERT_NE(TimeZoneName(n), nullptr);
    EXPECT_LE(std::strlen(TimeZoneName(n)), 43u);
    EXPECT_EQ(TimeZoneNumber(TimeZoneName(n)), n);  // names are unique
  }
  for (const char* name : {"", "(gmt+09:00)tokyo,osaka,sapporo", "(GMT+09:00)Tokyo,Osaka,Sapporo "})
    EXPECT_EQ(TimeZoneNumber(name), 0) << name;
}

}  // namespace

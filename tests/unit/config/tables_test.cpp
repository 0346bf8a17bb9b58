// The item table against what users see (column titles and widths, header lines, shown
// cells), each item's value check, and the time-zone lookups both ways.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "config/item_table.h"
#include "config/time_zones.h"
#include "config_test_support.h"

namespace {

// Blank lines and lines that begin with "#" are dropped, so a fixture may carry notes. An index
// into the result counts the lines that are kept, not the lines of the file.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') lines.push_back(line);
  return lines;
}

TEST(ItemTable, ColumnsAreThoseOfTheFixture) {
  // ReadBytes gives an empty string for a file it cannot open, so a missing fixture shows up as a
  // wrong line count in the next check, before any line is indexed.
  const std::vector<std::string> want = Lines(ReadBytes(ConfigAsset("phone-table-columns.tsv")));
  ASSERT_EQ(want.size(), static_cast<std::size_t>(kItemCount));
  for (int c = 0; c < kItemCount; ++c) {
    const ItemInfo& item = kItems[c];
    // One tab-separated line is built per item: title, width, longest length, and yes or no for
    // whether it may be empty. The comparison is of whole text, so an item changed in kItems needs
    // the same change in the fixture, on the line of that column.
    const std::string got = std::string(item.title) + "\t" + std::to_string(item.width) + "\t" +
                            std::to_string(item.maxLength) + "\t" +
                            (item.emptyAllowed ? "yes" : "no");
    EXPECT_EQ(got, want[static_cast<std::size_t>(c)]) << "column " << c;
    // Messages name an item by its title, and a message line has room for 29 characters.
    EXPECT_LE(std::strlen(item.title), 29u) << c;
  }
}

TEST(ItemTable, HeaderLinesAreThoseOfTheFixture) {
  const std::vector<std::string> want = Lines(ReadBytes(ConfigAsset("header-lines.txt")));
  ASSERT_EQ(want.size(), 3u);
  EXPECT_EQ(NumberLineText(), want[0]);
  EXPECT_EQ(HeadingLineText(), want[1]);
  EXPECT_EQ(ResultsHeadingText(), want[2]);
}

// The mask has a fixed width: "secret" and a single space both show six stars, so a cell does not
// tell how long the password is. An empty password stays empty, which lets a user see that none is
// set.
TEST(ItemTable, OnlyANonEmptyPasswordIsMasked) {
  EXPECT_EQ(ShownCellText(col::kDigestPassword, "secret"), "******");
  EXPECT_EQ(ShownCellText(col::kDigestPassword, " "), "******");
  EXPECT_EQ(ShownCellText(col::kDigestPassword, ""), "");
  EXPECT_EQ(ShownCellText(col::kDigestId, "secret"), "secret");
  EXPECT_EQ(ShownCellText(col::kMac, ""), "");
}

// One value each item's check accepts and one it refuses; nullptr: the item has no check and
// takes any text.
struct ValueCase {
  int column;
  // Must not be nullptr, since it is passed to ItemValueOk for each case; only bad may be.
  const char* good;
  const char* bad;
};

// The good values also pin what the checks let through: keywords in any case, "5060a" as a port,
// "033" as a volume. The bad ones sit close to the limit where there is one, such as 65536 for a
// port.
constexpr ValueCase kValueCases[] = {
    {col::kUpdateResult, "-", nullptr},
    {col::kUpdateTime, "-", nullptr},
    {col::kMac, "", nullptr},
    {col::kIpAddress, "192.168.1.101", "127.0.0.1"},
    {col::kPhoneNumber, "2001", nullptr},
    {col::kDigestId, "ext2001", nullptr},
    {col::kDigestPassword, "pw2001", nullptr},
    {col::kSubnetMask, "255.255.255.0", "255.0.255.0"},
    {col::kDefaultGateway, "192.168.1.1", "224.0.0.1"},
    {col::kPrimaryDns, "null", "dns.example"},
    {col::kSecondaryDns, "0.0.0.0", "0.0.1.1"},
    {col::kUseSipServer, "Enable", "ENABLED"},
    {col::kSipServerAddress, "sip.example", nullptr},
    {col::kSipDomainName, "voip.lan", nullptr},
    {col::kDtmfRelay, "Pass Through", "RFC-2833"},
    {col::kSipDestPort, "65535", "65536"},
    {col::kSipListenPort, "1", "0"},
    {col::kRtpPort, "5060a", "-1"},
    {col::kRtpTos, "255", "0255"},
    {col::kRingTone, "tone13", "Tone14"},
    {col::kCodec, "g.711a", "G.729"},
    {col::kHandsetVolume, "033", "2"},
    {col::kSpeakerVolume, "15", "0"},
    {col::kVad, "disable", "off"},
    {col::kAec, "ENABLE", ""},
    {col::kNtpServer, "1.2.3.4x", "1.2.3"},
    {col::kTimeZone, "(GMT+09:00)Tokyo,Osaka,Sapporo", ""},
    {col::kUseFdb, "yes", "Y"},
    {col::kUpdateFirmware, "No", "N"},
};

// This counts the rows only; that each column has its own row is up to whoever edits the table.
static_assert(std::size(kValueCases) == kItemCount, "one case per item");

TEST(ItemValueOk, EachItemAcceptsAGoodValueAndRefusesABadOne) {
  for (const ValueCase& c : kValueCases) {
    EXPECT_TRUE(ItemValueOk(c.column, c.good)) << c.column << " " << c.good;
    if (c.bad) {
      EXPECT_FALSE(ItemValueOk(c.column, c.bad)) << c.column << " " << c.bad;
    } else {
      // The probe has 18 characters and a "#". SplitConfigLine refuses both in a MAC address, so
      // passing here shows that length and forbidden characters are not the business of
      // ItemValueOk.
      EXPECT_TRUE(ItemValueOk(c.column, "any text, even ###")) << c.column;
    }
  }
}

// 0 is a real code (Pass Through) and -1 means no match, so a result must be compared with -1 and
// not tested for truth.
TEST(KeywordCode, UpperCaseCopyAgainstTheWords) {
  EXPECT_EQ(KeywordCode(kDtmfModes, "rfc 2833"), 1);
  EXPECT_EQ(KeywordCode(kDtmfModes, "PassThrough"), 0);
  EXPECT_EQ(KeywordCode(kCodecs, "Auto"), 5);
  EXPECT_EQ(KeywordCode(kYesNo, " YES"), -1);  // nothing is trimmed
  EXPECT_EQ(KeywordCode(kEnableDisable, ""), -1);
}

// Numbers start at 1, which leaves 0 free as the "no such name" answer of TimeZoneNumber. In the
// other direction a number outside the table gives nullptr.
TEST(TimeZones, NumbersAndNamesMapBothWays) {
  EXPECT_STREQ(TimeZoneName(1), "(GMT-12:00)Eniwetok,Kwajalein");
  EXPECT_STREQ(TimeZoneName(25), "(GMT)Dublin,Edinburgh,London,Lisbon");
  EXPECT_STREQ(TimeZoneName(61), "(GMT+09:00)Tokyo,Osaka,Sapporo");
  EXPECT_STREQ(TimeZoneName(74), "(GMT+13:00)Nuku'alofa");
  for (int n : {0, -1, 75}) EXPECT_EQ(TimeZoneName(n), nullptr) << n;
  for (int n = 1; n <= kTimeZoneCount; ++n) {
    ASSERT_NE(TimeZoneName(n), nullptr);
    EXPECT_LE(std::strlen(TimeZoneName(n)), 43u);
    // The trip from number to name and back can only succeed for every number if no two zones
    // share a name.
    EXPECT_EQ(TimeZoneNumber(TimeZoneName(n)), n);  // names are unique
  }
  // The lookup is exact: lower case or one trailing space is enough to miss.
  for (const char* name : {"", "(gmt+09:00)tokyo,osaka,sapporo", "(GMT+09:00)Tokyo,Osaka,Sapporo "})
    EXPECT_EQ(TimeZoneNumber(name), 0) << name;
}

}  // namespace

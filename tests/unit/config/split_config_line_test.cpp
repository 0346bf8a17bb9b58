// SplitConfigLine: which line is accepted, which single message a rejected line gets, and
// what an accepted record holds.
#include "config/split_config_line.h"

#include <gtest/gtest.h>

#include "config_test_support.h"

namespace {

std::string Good() { return JoinItems(GoodItems()); }

std::string GoodWith(int item, const std::string& value) {
  auto items = GoodItems();
  items[static_cast<std::size_t>(item - 1)] = value;
  return JoinItems(items);
}

const std::string kInvalid = " include invalid character like[\\,+,=,%,!,#,@,$]!";

TEST(SplitConfigLine, AcceptsOrRejectsWithOneMessage) {
  struct Case {
    std::string line;
    std::string message;  // empty: accepted
  } cases[] = {
      {Good(), ""},
      {"", "ERROR:only have item1!!\n"},
      {"-", "ERROR:only have item1!!\n"},
      {"-,-", "IP address(item4) value empty! pls check config file!"},
      {" -" + Good().substr(1), "Update result(item1) setting value error! it value must be '-'!"},
      {"--" + Good().substr(1), "Update result(item1) setting value error! it value must be '-'!"},
      {Good().substr(1),
       "Update result(item1) value empty! pls check config file, it value "
       "must be '-'!"},
      {GoodWith(2, "- "), "Update time(item2) setting value error! it value must be '-'!"},
      {GoodWith(3, "00:1f:c6:3a:10:010"), "MAC address(item3) setting value too long!"},
      {GoodWith(3, "00:1f:c6:3a:10:01"), ""},
      {GoodWith(3, ""), ""},
      {GoodWith(7, "pw#1"), "Digest Authentic Password(item7)" + kInvalid},
      {GoodWith(7, "pw!;\"x"), ""},  // "!", ";" and quotes are ordinary characters
      {GoodWith(7, std::string("pw\0x", 4)), "Digest Authentic Password(item7)" + kInvalid},
      {GoodWith(6, std::string(32, 'a')), ""},
      {GoodWith(6, std::string(33, 'a')), "Digest Authentic ID(item6) setting value too long!"},
      {GoodWith(9, ""), "Default gateway(item9) value empty! pls check config file!"},
      {GoodWith(11, ""), ""},
      {GoodWith(16, "5060 "), ""},
      {GoodWith(16, "50600 "), "SIP Dest Port#(item16) setting value too long!"},
      {GoodWith(13, std::string(40, 's')), ""},
      {GoodWith(13, std::string(41, 's')), "SIP server IP address(item13) setting value too long!"},
      {GoodWith(26, "a=b"), "NTP server address(item26)" + kInvalid},
      {GoodWith(29, "NO$"), "Update firmware(item29)" + kInvalid},
      {Good() + ",", ""},
      {Good() + ",x", "Too many setting items,max than 29!"},
      {Good() + ",,x", ""},
      {Good() + ",,x,y,z", ""},
      // Missing items are empty; the first required one is named.
      {"-,-,,192.168.1.9,2001", "Digest Authentic ID(item6) value empty! pls check config file!"},
      // The first failing item ends the check: item 4 is named, not item 20.
      {[] {
         auto items = GoodItems();
         items[3] = "";
         items[19] = "Tone1234567890";
         return JoinItems(items);
       }(),
       "IP address(item4) value empty! pls check config file!"},
  };
  for (const Case& c : cases) {
    std::vector<PhoneRecord> records(1);
    std::string message = "untouched";
    int result = SplitConfigLine(c.line, records, message, 7);
    if (c.message.empty()) {
      EXPECT_EQ(result, 0) << c.line << " -> " << message;
      EXPECT_EQ(records.size(), 2u) << c.line;
    } else {
      EXPECT_NE(result, 0) << c.line;
      EXPECT_EQ(message, c.message) << c.line;
      EXPECT_EQ(records.size(), 1u) << c.line;
    }
  }
}

TEST(SplitConfigLine, RecordHoldsTheItemsAsWritten) {
  auto items = GoodItems();
  items[2] = "";
  items[4] = " 2001 ";
  items[20] = "g.711u";
  std::string line = JoinItems(items) + ",,ignored";
  std::vector<PhoneRecord> records;
  std::string message;
  ASSERT_EQ(SplitConfigLine(line, records, message, 12), 0);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].lineNumber, 12);
  auto got = records[0].Items();
  for (int i = 0; i < kItemCount; ++i) EXPECT_EQ(got[static_cast<std::size_t>(i)], items[i]) << i;
}

}  // namespace

// The whole-line look for a forbidden character, which lets the load skip the look at each
// cell: every character at every place of a line that is read many bytes at a time.
TEST(HoldsForbiddenCharacter, FindsEachCharacterAnywhereInALine) {
  const std::string clean = "-,-,00:1f:c6:00:00:01,10.0.0.1,100001,user1,Secr3t7,255.0.0.0,x";
  EXPECT_FALSE(HoldsForbiddenCharacter(clean));
  EXPECT_FALSE(HoldsForbiddenCharacter(""));
  for (char c : std::string_view("\\+=%#@$\0", 8)) {
    for (std::size_t at = 0; at < clean.size(); ++at) {
      std::string line = clean;
      line[at] = c;
      EXPECT_TRUE(HoldsForbiddenCharacter(line)) << static_cast<int>(c) << " at " << at;
      EXPECT_TRUE(HoldsForbiddenCharacter(std::string_view(line).substr(at))) << at;
    }
  }
  // Bytes of 0x80 and above (CP932 text) and the other ASCII signs are allowed.
  EXPECT_FALSE(
      HoldsForbiddenCharacter("\x82\xa0\x83\x41!&*()-_[]{};:'\"<>,./?|~`^ abc 0123456789"));
}

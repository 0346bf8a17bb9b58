// CheckPhoneRow: which values pass, and the one report entry of a failing row.
#include "config/check_phone_row.h"

#include <gtest/gtest.h>

#include "update_log_fixture.h"

namespace {

// Runs the row check on values put one at a time into an otherwise good row, then on rows with
// several faults at once to see which one is reported. Items count from 1, as in the log, and
// table cells from 0, so item 4 is cell 3. The table and its line numbers sit in the shared
// config_, and the tests read the reports back through Log().
class CheckPhoneRowTest : public UpdateLogTest {
 protected:
  // Runs the check on a one-row table made of the good row with one cell replaced.
  bool CheckWith(int item, const std::string& value) {
    auto items = GoodItems();
    items[static_cast<std::size_t>(item - 1)] = value;
    // An empty item 27 fails the check, so the other cases need a zone name here; when item 27 is
    // the one under test, its value must stay.
    if (item != 27) items[26] = "(GMT+09:00)Tokyo,Osaka,Sapporo";
    PhoneTable::Row row;
    for (int c = 0; c < PhoneTable::kColumns; ++c) row[c] = items[static_cast<std::size_t>(c)];
    // The check below reads row 0, so without clearing, each later case would test the first
    // case's row again.
    config_.phoneTable.Clear();
    config_.phoneTable.AppendRow(row);
    // Parallel to the table: entry 0 is the file line that row 0 came from.
    config_.lineNumbers = {42};
    return CheckPhoneRow(config_, 0, log_);
  }
};

// Neighbouring cases pin each limit: Tone013 passes while Tone14, Tone0 and the four-digit
// Tone0013 fail, and a mask must be a run of ones that is neither empty nor all 32 bits.
TEST_F(CheckPhoneRowTest, ValuesThatPassAndFail) {
  struct Case {
    int item;
    const char* value;
    bool ok;
  } cases[] = {
      {15, "Pass Through", true},
      {15, "passthrough", true},
      {15, "rfc 2833", true},
      {15, "pass-through", false},
      {21, "g.711u", true},
      {21, "Auto", true},
      {21, "G.729", false},
      {20, "tone13", true},
      {20, "Tone013", true},
      {20, "Tone14", false},
      {20, "Tone0", false},
      {20, "Tone 1", false},
      {20, "Tone0013", false},
      {20, "Ton", false},
      {20, "Tone", false},
      {22, "033", true},
      {22, "3", true},
      {22, "34", false},
      {23, "0", false},
      {23, "15", true},
      {19, "255", true},
      {19, "0", true},
      {19, "256", false},
      {19, "0255", false},
      {16, "65535", true},
      {16, "65536", false},
      {16, "0", false},
      {16, "5060a", true},
      {17, " 5060", true},
      {18, "-1", false},
      {4, "127.0.0.1", false},
      {4, "224.0.0.1", false},
      {4, "0.0.1.1", false},
      {4, "0.1.0.0", true},
      {4, "192.168.1.256", false},
      {4, "192*168*1*1", true},
      {4, "192.168..1", true},
      {4, "1.2.3.4.5", false},
      {8, "255.255.255.0", true},
      {8, "255.255.255.254", true},
      {8, "255.255.255.255", false},
      {8, "255.0.255.0", false},
      {8, "0.0.0.0", false},
      {8, "255.255.255.1", false},
      {9, "10.0.0.1", true},
      {9, "", false},
      {10, "null", true},
      {10, "0.0.0.0", true},
      {10, "", true},
      {10, "0.0.0.1", false},
      {11, "Null", true},
      {12, "disable", true},
      {12, "ENABLED", false},
      {26, "", true},
      {26, "NULL", true},
      {26, "1.2.3.4.5", true},
      {26, "1.2.3.4x", true},
      {26, "1.2.3", false},
      {26, "ntp.example.com", false},
      {24, "Enable", true},
      {25, "on", false},
      {27, "", false},
      {28, "yes", true},
      {28, "Y", false},
      {29, "No", true},
      {29, "", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CheckWith(c.item, c.value), c.ok) << c.item << " " << c.value;
}

TEST_F(CheckPhoneRowTest, OnlyTheFirstFailingItemIsReported) {
  auto items = GoodItems();
  items[3] = "127.0.0.1";
  items[20] = "G.729";
  items[26] = "";
  PhoneTable::Row row;
  for (int c = 0; c < PhoneTable::kColumns; ++c) row[c] = items[static_cast<std::size_t>(c)];
  config_.phoneTable.AppendRow(row);
  // With item 4 mended, the second row's first fault is item 21; its empty item 27 still goes
  // unreported.
  row[3] = "192.168.1.102";
  config_.phoneTable.AppendRow(row);
  config_.lineNumbers = {3, 12};
  EXPECT_FALSE(CheckPhoneRow(config_, 0, log_));
  EXPECT_FALSE(CheckPhoneRow(config_, 1, log_));
  EXPECT_EQ(Log(),
            "YY.MM.DD hh:mm:ss Syntax Error\r\nline3: IP address(item4) parameter error!\r\n\r\n"
            "YY.MM.DD hh:mm:ss Syntax Error\r\nline12: Audio type(item21) parameter error! Only "
            "support: G.711U\\G.711A\\AUTO.\r\n\r\n");
}

TEST_F(CheckPhoneRowTest, APassingRowWritesNothing) {
  EXPECT_TRUE(CheckWith(4, "192.168.1.101"));
  EXPECT_EQ(Log(), "");
}

}  // namespace

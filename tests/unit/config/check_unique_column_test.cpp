// CheckUniqueColumn: the groups of equal values, their order, and what is not a duplicate.
#include "config/check_unique_column.h"

#include <gtest/gtest.h>

#include "update_log_fixture.h"

namespace {

// Fills one column of the phone table, runs the uniqueness check on it, and compares the result
// and the whole report. Small tables settle the group order and what counts as equal; a table of
// 3000 rows is compared with a report built here by a plain double loop.
class CheckUniqueColumnTest : public UpdateLogTest {
 protected:
  // One row per value in the given column; row i came from line lines[i].
  void Fill(int column, const std::vector<std::string>& values, const std::vector<int>& lines) {
    // Rows are appended but the line numbers are replaced, so a test that fills twice must clear
    // the table in between.
    for (const auto& v : values) {
      PhoneTable::Row row;
      row[static_cast<std::size_t>(column)] = v;
      config_.phoneTable.AppendRow(row);
    }
    config_.lineNumbers.assign(lines.begin(), lines.end());
  }
};

TEST_F(CheckUniqueColumnTest, GroupsInOrderOfTheirFirstRows) {
  Fill(4, {"3001", "2000", "3000", "3001", "2000 ", "3000", "3001", "2000"},
       {3, 4, 5, 8, 9, 10, 12, 14});
  EXPECT_FALSE(CheckUniqueColumn(config_, config_.phoneTable.RowCount(), 4, log_));
  EXPECT_EQ(Log(),
            "YY.MM.DD hh:mm:ss Uniqueness Error\r\n"
            "Phone#(3001) duplicate entries: line3, line8, line12\r\r\n"
            "Phone#(2000) duplicate entries: line4, line14\r\r\n"
            "Phone#(3000) duplicate entries: line5, line10\r\r\n"
            "\r\n");
}

TEST_F(CheckUniqueColumnTest, OnlyExactlyEqualCellsAreDuplicates) {
  struct Case {
    int column;
    std::vector<std::string> values;
  } cases[] = {
      {5, {"Alice", "alice", "ALICE"}},
      {3, {"192.168.1.1", "192.168.001.001", "192.168.1.1 "}},
      {4, {"2001"}},
      {2, {"00:1f:c6:3a:10:01", "00:1f:c6:3a:10:02"}},
  };
  // The log is not emptied between cases, so the one check after the loop covers them all.
  for (const Case& c : cases) {
    config_.phoneTable.Clear();
    config_.lineNumbers.clear();
    std::vector<int> lines;
    for (std::size_t i = 0; i < c.values.size(); ++i) lines.push_back(static_cast<int>(i) + 3);
    Fill(c.column, c.values, lines);
    EXPECT_TRUE(CheckUniqueColumn(config_, config_.phoneTable.RowCount(), c.column, log_))
        << c.values[0];
  }
  EXPECT_EQ(Log(), "");
}

// A large table with many groups gives the same report as comparing every pair of rows.
TEST_F(CheckUniqueColumnTest, LargeTableMatchesThePairwiseReport) {
  std::vector<std::string> values;
  std::vector<int> lines;
  for (int i = 0; i < 3000; ++i) {
    values.push_back("10.0." + std::to_string((i * 7919) % 1300 / 256) + "." +
                     std::to_string((i * 7919) % 1300 % 256));
    lines.push_back(i + 3);
  }
  Fill(3, values, lines);
  std::string expected = "YY.MM.DD hh:mm:ss Uniqueness Error\r\n";
  std::vector<bool> marked(values.size());
  for (std::size_t i = 0; i + 1 < values.size(); ++i) {
    // A marked row is already listed under an earlier one; without this skip, row 1301 would open
    // a second group with row 2601.
    if (marked[i]) continue;
    std::string group;
    for (std::size_t j = i + 1; j < values.size(); ++j) {
      if (values[j] != values[i]) continue;
      marked[j] = true;
      group += group.empty() ? "IP address(" + values[i] + ") duplicate entries: line" +
                                   std::to_string(lines[i]) + ", line" + std::to_string(lines[j])
                             : ", line" + std::to_string(lines[j]);
    }
    if (!group.empty()) expected += group + "\r\r\n";
  }
  expected += "\r\n";
  EXPECT_FALSE(CheckUniqueColumn(config_, config_.phoneTable.RowCount(), 3, log_));
  EXPECT_EQ(Log(), expected);
}

}  // namespace

#include "window/load_problems.h"

#include <gtest/gtest.h>

#include "config/item_table.h"

namespace {

TEST(ProblemListTest, TheLoadsProblemsThenTheRunsBoxes) {
  ProblemList list;
  EXPECT_TRUE(list.Empty());
  // Line 4 was refused; rows 0 and 2 (lines 3 and 6) failed the checks.
  list.SetLoad({{4, -1, col::kMac, "MAC address(item3) setting value too long!"},
                {5, -1, -1, "Too many setting items,max than 29!"},
                {6, 2, col::kIpAddress, "IP address(item4) parameter error!"}},
               {3, 5, 6});
  ASSERT_EQ(list.Entries().size(), 3u);
  EXPECT_EQ(list.Entries()[0].line, "4");
  EXPECT_EQ(list.Entries()[0].item, "MAC address");
  EXPECT_EQ(list.Entries()[0].row, -1);   // no row to select
  EXPECT_EQ(list.Entries()[1].item, "");  // the whole line
  EXPECT_EQ(list.Entries()[2].row, 2);
  EXPECT_TRUE(list.RowHasLoadProblem(2));
  EXPECT_FALSE(list.RowHasLoadProblem(0));
  EXPECT_EQ(list.CountText(), "3 Problems");

  // A box a run went on past names its phone and keeps to one line.
  list.AddPhoneProblem(1, "00:1f:c6:00:01:05 at 192.168.1.105",
                       "tcp connection failed!\n\nRetry?\n");
  ASSERT_EQ(list.Entries().size(), 4u);
  EXPECT_EQ(list.Entries()[3].line, "5");
  EXPECT_EQ(list.Entries()[3].message,
            "Phone 00:1f:c6:00:01:05 at 192.168.1.105: tcp connection failed!; Retry?");
  EXPECT_EQ(list.Entries()[3].row, 1);
  EXPECT_FALSE(list.RowHasLoadProblem(1));

  // The next run starts with the load's problems only; a new load or Close, with none.
  list.ClearRunProblems();
  EXPECT_EQ(list.Entries().size(), 3u);
  list.AddPhoneProblem(-1, "10.0.0.2", "x");
  EXPECT_EQ(list.Entries().back().line, "");
  list.SetLoad({}, {});
  EXPECT_TRUE(list.Empty());
  EXPECT_FALSE(list.RowHasLoadProblem(2));
  EXPECT_EQ(list.CountText(), "0 Problems");
}

}  // namespace

#include "config/phone_table.h"
#include "window/result_class.h"
#include "window/run_rows.h"

namespace {
TEST(RunRowsTest, WaitingRowsSayItAndAnUnreachedRowGetsItsTextBack) {
  PhoneTable phoneTable;
  for (const char* mac : {"00:1f:c6:00:01:01", "00:1F:C6:00:01:02", "00:1f:c6:00:01:03"}) {
    PhoneTable::Row row;
    row[col::kUpdateResult] = "Fail: Config";
    row[col::kUpdateTime] = "26.12.24 10:00:00";
    row[col::kMac] = mac;
    row[col::kIpAddress] = std::string("192.168.1.") + mac[16];
    phoneTable.AppendRow(row);
  }
  WaitingRows waiting(phoneTable);
  waiting.Mark({0, 2});
  EXPECT_EQ(phoneTable.Cell(0, col::kUpdateResult), kWaitingText);
  EXPECT_EQ(phoneTable.Cell(0, col::kUpdateTime), "-");
  EXPECT_EQ(phoneTable.Cell(1, col::kUpdateResult), "Fail: Config");  // not in the run
  // The run reached row 0 only.
  phoneTable.SetCell(0, col::kUpdateResult, "Success: Config");
  waiting.RestoreUnreached();
  EXPECT_EQ(phoneTable.Cell(0, col::kUpdateResult), "Success: Config");
  EXPECT_EQ(phoneTable.Cell(2, col::kUpdateResult), "Fail: Config");
  EXPECT_EQ(phoneTable.Cell(2, col::kUpdateTime), "26.12.24 10:00:00");

  // A restored phone and a box's phone are found by MAC (any case) and address.
  EXPECT_EQ(RowOfPhone(phoneTable, "00:1f:c6:00:01:02", "192.168.1.2"), 1);
  EXPECT_EQ(RowOfPhone(phoneTable, "00:1f:c6:00:01:02", "192.168.1.3"), -1);
  EXPECT_EQ(RowOfPhoneName(phoneTable, "00:1f:c6:00:01:03 at 192.168.1.3"), 2);
  EXPECT_EQ(RowOfPhoneName(phoneTable, "192.168.1.3"), -1);
}
}  // namespace

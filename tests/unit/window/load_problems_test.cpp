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
  EXPECT_EQ(list.CountText(), "3 problems");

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
  EXPECT_EQ(list.CountText(), "0 problems");
}

}  // namespace

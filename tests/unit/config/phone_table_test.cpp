// The phone table keeps each row's cells packed together: every cell must read back exactly as
// written, whichever way the row came in, and a rewrite of one cell must leave its neighbours.
#include "config/phone_table.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

PhoneTable::Row NumberedRow(const std::string& tag) {
  PhoneTable::Row row;
  for (int c = 0; c < PhoneTable::kColumns; ++c)
    row[static_cast<std::size_t>(c)] = c % 5 == 0 ? "" : tag + std::to_string(c);
  return row;
}

TEST(PhoneTableTest, CellsReadBackAsAppendedEitherWay) {
  PhoneTable table;
  const PhoneTable::Row first = NumberedRow("a");
  const PhoneTable::Row second = NumberedRow("(GMT+09:00)Tokyo,Osaka,Sapporo ");
  EXPECT_EQ(table.AppendRow(first), 0);
  PhoneTable::RowView view;
  for (std::size_t c = 0; c < view.size(); ++c) view[c] = second[c];
  table.AppendRows(std::vector<PhoneTable::RowView>{view});
  ASSERT_EQ(table.RowCount(), 2);
  EXPECT_EQ(table.GetRow(0), first);
  EXPECT_EQ(table.GetRow(1), second);
  EXPECT_EQ(table.Cell(1, 28), second[28]);
}

// A load packs thousands of rows into blocks it shares among them (one row larger than a
// block among them); rewriting one of them must leave its neighbours in the block intact.
TEST(PhoneTableTest, RowsPackedIntoAStoreReadBackAndTakeRewrites) {
  PhoneTable table;
  table.AppendRow(NumberedRow("first"));
  std::vector<PhoneTable::Row> rows;
  std::vector<PhoneTable::PackedRow> packed;
  std::vector<PhoneTable::RowStore> stores(1);
  for (int r = 0; r < 20000; ++r) {
    rows.push_back(NumberedRow(r == 700 ? std::string(1 << 16, 'L') : "r" + std::to_string(r)));
    PhoneTable::RowView view;
    for (std::size_t c = 0; c < view.size(); ++c) view[c] = rows.back()[c];
    packed.push_back(PhoneTable::PackedRow::Pack(view, stores.back()));
  }
  table.AppendPacked(std::move(packed), std::move(stores));
  table.SetCell(5001, 3, "rewritten");
  rows[5000][3] = "rewritten";
  ASSERT_EQ(table.RowCount(), 20001);
  EXPECT_EQ(table.GetRow(0), NumberedRow("first"));
  for (int r = 0; r < 20000; r += 100) EXPECT_EQ(table.GetRow(r + 1), rows[r]) << r;
  EXPECT_EQ(table.GetRow(701), rows[700]);
  EXPECT_EQ(table.GetRow(5001), rows[5000]);
  EXPECT_EQ(table.GetRow(5002), rows[5001]);
  table.Clear();
  EXPECT_EQ(table.RowCount(), 0);
}

TEST(PhoneTableTest, RewritingOneCellKeepsTheOthers) {
  PhoneTable table;
  PhoneTable::Row row = NumberedRow("x");
  table.AppendRow(row);
  // A row longer than 65,535 bytes keeps wider cell offsets, and a rewrite takes it back.
  const std::string longText(40000, 'w');
  for (const std::string& text :
       {std::string("setting,updating..."), longText, std::string(), std::string("Success")}) {
    table.SetCell(0, 0, text);
    table.SetCell(0, 14, text + text);
    row[0] = text;
    row[14] = text + text;
    EXPECT_EQ(table.GetRow(0), row) << text;
  }
}

TEST(PhoneTableTest, OutsideTheTableReadsEmptyAndWritesNothing) {
  PhoneTable table;
  table.AppendRow(NumberedRow("r"));
  table.SetCell(1, 0, "lost");
  table.SetCell(0, PhoneTable::kColumns, "lost");
  table.SetCell(-1, 0, "lost");
  EXPECT_EQ(table.RowCount(), 1);
  EXPECT_EQ(table.GetRow(0), NumberedRow("r"));
  EXPECT_EQ(table.Cell(1, 1), "");
  EXPECT_EQ(table.Cell(0, -1), "");
  EXPECT_EQ(table.GetRow(5), PhoneTable::Row{});
}

TEST(PhoneTableTest, ListenersHearCellsAndRowChanges) {
  PhoneTable table;
  std::vector<std::pair<int, int>> heard;
  int id = table.AddListener([&](int row, int column) { heard.emplace_back(row, column); });
  table.AppendRow(NumberedRow("n"));
  table.SetCell(0, 1, "26.12.22 10:00:00");
  table.Clear();
  table.RemoveListener(id);
  table.AppendRow(NumberedRow("n"));
  EXPECT_EQ(heard, (std::vector<std::pair<int, int>>{{-1, -1}, {0, 1}, {-1, -1}}));
}

}  // namespace

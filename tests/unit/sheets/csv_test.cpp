// CSV records as spreadsheets write them, and the quoting of what the tool writes.
#include "sheets/csv.h"

#include <gtest/gtest.h>

namespace {

using Cells = std::vector<std::string>;

// The problem is kept as a yes or no only, so the tables below need not spell out the reader's
// message.
struct Record {
  std::int32_t line;
  Cells cells;
  bool problem;
};

// Reads until Next returns false. One SheetRecord serves the whole loop, so its cells are copied
// out before the next call fills it again.
std::vector<Record> Records(std::string_view text) {
  CsvReader reader(text);
  SheetRecord r;
  std::vector<Record> records;
  while (reader.Next(r)) records.push_back({r.line, r.cells, !r.problem.empty()});
  return records;
}

// In the unclosed quote case, a,"b gives the cells a and "b with the quote kept and a problem set,
// and c,d still arrives as a good row 2.
TEST(CsvReaderTest, QuotedCellsUnquotedBytesAndRowNumbers) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<Record> records;
  } cases[] = {
      {"comma, doubled quote and line break in quotes",
       "\"Yamada, Taro\",\"ab\"\"cd\",\"a\nb\"\n",
       {{1, {"Yamada, Taro", "ab\"cd", "a\nb"}, false}}},
      {"unquoted cells keep every byte, quotes and blanks included",
       "ab\"cd, x ,\"\"\n",
       {{1, {"ab\"cd", " x ", ""}, false}}},
      {"CR LF ends a record, a lone CR is part of a cell",
       "a\rb,c\r\nd\n",
       {{1, {"a\rb", "c"}, false}, {2, {"d"}, false}}},
      {"a record after a quoted line break is the next row",
       "\"x\r\ny\",1\n2\n",
       {{1, {"x\r\ny", "1"}, false}, {2, {"2"}, false}}},
      {"empty lines and a last line without LF",
       "\n,\nlast",
       {{1, {""}, false}, {2, {"", ""}, false}, {3, {"last"}, false}}},
      {"text after a closing quote joins the cell", "\"ab\"cd,e\n", {{1, {"abcd", "e"}, false}}},
      // A quote that is never closed costs its own line only.
      {"unclosed quote", "a,\"b\nc,d\n", {{1, {"a", "\"b"}, true}, {2, {"c", "d"}, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Record> got = Records(c.text);
    // The size must match before the loop, which indexes both lists by the same i.
    ASSERT_EQ(got.size(), c.records.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].line, c.records[i].line) << i;
      EXPECT_EQ(got[i].cells, c.records[i].cells) << i;
      EXPECT_EQ(got[i].problem, c.records[i].problem) << i;
    }
  }
}

// Blanks at either end need no quotes, because the reader keeps them. A CR does: left bare at the
// end of a line, it would merge with the LF and be lost from the cell.
TEST(CsvCellTest, QuotesOnlyWhatMustBe) {
  struct Case {
    const char* cell;
    const char* written;
  } cases[] = {
      {"plain", "plain"},
      {"", ""},
      {" lead and trail ", " lead and trail "},
      {"(GMT+09:00)Tokyo,Osaka,Sapporo", "\"(GMT+09:00)Tokyo,Osaka,Sapporo\""},
      {"ab\"cd", "\"ab\"\"cd\""},
      {"two\nlines", "\"two\nlines\""},
      {"cr\r", "\"cr\r\""},
  };
  for (const Case& c : cases) {
    // The x puts a comma after the cell under test, so an empty cell must also come back as a cell
    // of its own.
    EXPECT_EQ(CsvCell(c.cell), c.written) << c.cell;
    // What is written reads back as the cell.
    EXPECT_EQ(Records(CsvRecord({c.cell, "x"}) + "\n")[0].cells, (Cells{c.cell, "x"})) << c.cell;
  }
}

// Only the space counts as blank within a cell: a tab makes the row a real one, and so does a dash
// after a space.
TEST(SheetRecordTest, BlankRowsAreSpacesAndCommasOnly) {
  const struct {
    Cells cells;
    bool blank;
  } cases[] = {
      {{""}, true}, {{" "}, true}, {{"", "  ", ""}, true}, {{" -"}, false}, {{"", "\t"}, false}};
  for (const auto& c : cases) {
    SheetRecord r;
    r.cells = c.cells;
    EXPECT_EQ(r.IsBlank(), c.blank) << r.Joined();
  }
}

}  // namespace

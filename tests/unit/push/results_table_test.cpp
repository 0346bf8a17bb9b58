// The results table byte for byte: number line, the results heading, the work list's rows
// only, the time zone quoted and the password hidden.
#include "push/results_table.h"

#include <gtest/gtest.h>

#include "push_test_env.h"
#include "support/text_match.h"

namespace {

PhoneTable::Row MakeRow(const std::string& mac, const std::string& password,
                        const std::string& zone) {
  PhoneTable::Row r;
  for (int c = 0; c < PhoneTable::kColumns; ++c) r[c] = "c" + std::to_string(c);
  r[0] = "Success: Config";
  r[1] = "26.01.02 03:04:05";
  r[2] = mac;
  r[6] = password;
  r[26] = zone;
  return r;
}

class ResultsTableTest : public PushTestEnv {
 protected:
  // The rows as a run that gave each the status and time its cells hold would hand them over.
  std::vector<ResultsLine> Lines(const std::vector<int>& rows) const {
    std::vector<ResultsLine> lines;
    for (int row : rows)
      lines.push_back({row, session_.phoneTable.Cell(row, 0), session_.phoneTable.Cell(row, 1)});
    return lines;
  }
  std::optional<std::string> Write(const std::string& dir, const std::string& stem,
                                   const std::vector<int>& rows) const {
    return WriteResultsTable(dir, stem, session_.configFileEncoding, session_.phoneTable,
                             Lines(rows));
  }
};

TEST_F(ResultsTableTest, WritesTheWorkListRows) {
  session_.phoneTable.AppendRow(
      MakeRow("00:00:00:00:00:01", "secret", "(GMT+09:00)Tokyo,Osaka,Sapporo"));
  session_.phoneTable.AppendRow(MakeRow("00:00:00:00:00:02", "other", "(GMT)Casablanca"));
  session_.phoneTable.AppendRow(MakeRow("00:00:00:00:00:03", "", ""));
  // Only a cell holding a comma or a quote is quoted: the zone names, and this domain.
  session_.phoneTable.SetCell(2, 13, "say \"hi\", then");

  EXPECT_EQ(Write(session_.strStartDir, "Update26-01-02-03-04-05", {0, 2}),
            "Update26-01-02-03-04-05.csv");
  EXPECT_EQ(ReadFile(session_.strStartDir + "Update26-01-02-03-04-05.csv"),
            ReadFile(std::string(TELVIRA_ASSETS) + "/push/results-table-two-rows.csv"));
}

// Two runs that end in the same second (two windows, a window and a cron job) share a name:
// the later table takes the next free one and the earlier stays as it was.
TEST_F(ResultsTableTest, ATableOfTheSameNameIsNeverReplaced) {
  session_.phoneTable.AppendRow(MakeRow("00:00:00:00:00:01", "secret", "(GMT)Casablanca"));
  const std::string other(5000, 'x');
  WriteBinaryFile(session_.strStartDir + "Update26-01-02-03-04-05.csv", other);
  WriteBinaryFile(session_.strStartDir + "Update26-01-02-03-04-05-2.csv", other);

  EXPECT_EQ(Write(session_.strStartDir, "Update26-01-02-03-04-05", {0}),
            "Update26-01-02-03-04-05-3.csv");
  EXPECT_EQ(ReadFile(session_.strStartDir + "Update26-01-02-03-04-05.csv"), other);
  EXPECT_EQ(ReadFile(session_.strStartDir + "Update26-01-02-03-04-05-2.csv"), other);
  EXPECT_EQ(ReadFile(session_.strStartDir + "Update26-01-02-03-04-05-3.csv"),
            ResultsTableText(session_.phoneTable, Lines({0})));
  // Nothing of the table's temporary file is left behind.
  for (const auto& e : std::filesystem::directory_iterator(session_.strStartDir))
    EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
}

// The table goes out in the encoding the configuration file came in, so the spreadsheet that
// saved the fleet opens it the same way; the cells stay CP932 in the table itself.
TEST_F(ResultsTableTest, FollowsTheConfigurationFilesEncoding) {
  PhoneTable::Row row = MakeRow("00:00:00:00:00:01", "", "(GMT)Casablanca");
  row[13] = "\xD4\xCF\xC0\xDE";  // ﾔﾏﾀﾞ
  session_.phoneTable.AppendRow(row);
  const std::string cp932 = ResultsTableText(session_.phoneTable, Lines({0}));
  const std::string utf8 =
      ReplaceMatches(cp932, "\xD4\xCF\xC0\xDE", "\xEF\xBE\x94\xEF\xBE\x8F\xEF\xBE\x80\xEF\xBE\x9E");
  struct Case {
    TextEncoding encoding;
    std::string file;
  } cases[] = {{TextEncoding::kCp932, cp932},
               {TextEncoding::kUtf8, utf8},
               {TextEncoding::kUtf8WithBom, "\xEF\xBB\xBF" + utf8}};
  int n = 0;
  for (const Case& c : cases) {
    session_.configFileEncoding = c.encoding;
    const std::string stem = "Update" + std::to_string(++n);
    ASSERT_EQ(Write(session_.strStartDir, stem, {0}), stem + ".csv");
    EXPECT_EQ(ReadFile(session_.strStartDir + stem + ".csv"), c.file)
        << TextEncodingName(c.encoding);
  }
}

// The outcome is the run's own: a cell another writer changed since does not reach the table.
TEST_F(ResultsTableTest, TheOutcomeComesFromTheRunNotFromTheCell) {
  PhoneTable::Row row = MakeRow("00:00:00:00:00:01", "", "(GMT)Casablanca");
  row[0] = "comparing...";
  session_.phoneTable.AppendRow(row);
  const std::string text =
      ResultsTableText(session_.phoneTable, {{0, "Success: Config", "26.01.02 03:04:05"}});
  EXPECT_NE(text.find("\r\nSuccess: Config,26.01.02 03:04:05,00:00:00:00:00:01,"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("comparing"), std::string::npos);
}

TEST_F(ResultsTableTest, FolderThatCannotBeWrittenGivesNoTable) {
  EXPECT_EQ(Write((dir_ / "missing").string() + "/", "Update", {}), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "missing"));
}

}  // namespace

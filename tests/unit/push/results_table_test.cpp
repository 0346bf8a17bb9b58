// The results table byte for byte: number line, the results heading, the work list's rows
// only, the time zone quoted and the password hidden.
#include "push/results_table.h"

#include <gtest/gtest.h>

#include <regex>

#include "app/telvira_globals.h"
#include "push_test_env.h"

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

class ResultsTableTest : public PushTestEnv {};

TEST_F(ResultsTableTest, WritesTheWorkListRows) {
  phoneTable.AppendRow(MakeRow("00:00:00:00:00:01", "secret", "(GMT+09:00)Tokyo,Osaka,Sapporo"));
  phoneTable.AppendRow(MakeRow("00:00:00:00:00:02", "other", "(GMT)Casablanca"));
  phoneTable.AppendRow(MakeRow("00:00:00:00:00:03", "", ""));
  // Only a cell holding a comma or a quote is quoted: the zone names, and this domain.
  phoneTable.SetCell(2, 13, "say \"hi\", then");

  EXPECT_EQ(WriteResultsTable(strStartDir, "Update26-01-02-03-04-05", {0, 2}),
            "Update26-01-02-03-04-05.csv");
  EXPECT_EQ(ReadFile(strStartDir + "Update26-01-02-03-04-05.csv"),
            ReadFile(std::string(TELVIRA_ASSETS) + "/push/results-table-two-rows.csv"));
}

// Two runs that end in the same second (two windows, a window and a cron job) share a name:
// the later table takes the next free one and the earlier stays as it was.
TEST_F(ResultsTableTest, ATableOfTheSameNameIsNeverReplaced) {
  phoneTable.AppendRow(MakeRow("00:00:00:00:00:01", "secret", "(GMT)Casablanca"));
  const std::string other(5000, 'x');
  WriteBinaryFile(strStartDir + "Update26-01-02-03-04-05.csv", other);
  WriteBinaryFile(strStartDir + "Update26-01-02-03-04-05-2.csv", other);

  EXPECT_EQ(WriteResultsTable(strStartDir, "Update26-01-02-03-04-05", {0}),
            "Update26-01-02-03-04-05-3.csv");
  EXPECT_EQ(ReadFile(strStartDir + "Update26-01-02-03-04-05.csv"), other);
  EXPECT_EQ(ReadFile(strStartDir + "Update26-01-02-03-04-05-2.csv"), other);
  EXPECT_EQ(ReadFile(strStartDir + "Update26-01-02-03-04-05-3.csv"), ResultsTableText({0}));
  // Nothing of the table's temporary file is left behind.
  for (const auto& e : std::filesystem::directory_iterator(strStartDir))
    EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
}

// The table goes out in the encoding the configuration file came in, so the spreadsheet that
// saved the fleet opens it the same way; the cells stay CP932 in the table itself.
TEST_F(ResultsTableTest, FollowsTheConfigurationFilesEncoding) {
  PhoneTable::Row row = MakeRow("00:00:00:00:00:01", "", "(GMT)Casablanca");
  row[13] = "\xD4\xCF\xC0\xDE";  // ﾔﾏﾀﾞ
  phoneTable.AppendRow(row);
  const std::string cp932 = ResultsTableText({0});
  const std::string utf8 = std::regex_replace(cp932, std::regex("\xD4\xCF\xC0\xDE"),
                                              "\xEF\xBE\x94\xEF\xBE\x8F\xEF\xBE\x80\xEF\xBE\x9E");
  struct Case {
    TextEncoding encoding;
    std::string file;
  } cases[] = {{TextEncoding::kCp932, cp932},
               {TextEncoding::kUtf8, utf8},
               {TextEncoding::kUtf8WithBom, "\xEF\xBB\xBF" + utf8}};
  int n = 0;
  for (const Case& c : cases) {
    configFileEncoding = c.encoding;
    const std::string stem = "Update" + std::to_string(++n);
    ASSERT_EQ(WriteResultsTable(strStartDir, stem, {0}), stem + ".csv");
    EXPECT_EQ(ReadFile(strStartDir + stem + ".csv"), c.file) << TextEncodingName(c.encoding);
  }
}

TEST_F(ResultsTableTest, FolderThatCannotBeWrittenGivesNoTable) {
  EXPECT_EQ(WriteResultsTable((dir_ / "missing").string() + "/", "Update", {}), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "missing"));
}

}  // namespace

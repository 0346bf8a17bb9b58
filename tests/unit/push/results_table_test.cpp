// The results table byte for byte: number line, the results heading, the work list's rows
// only, the time zone quoted and the password hidden.
#include "push/results_table.h"

#include <gtest/gtest.h>

#include "globals/telvira_globals.h"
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
  workList = {2, 0, 2, 1};  // the entry past the count is stale
  // An older table of the same name is replaced.
  WriteBinaryFile(strStartDir + "Update26-01-02-03-04-05.csv", std::string(5000, 'x'));

  WriteResultsTable("Update26-01-02-03-04-05.csv");
  EXPECT_EQ(ReadFile(strStartDir + "Update26-01-02-03-04-05.csv"),
            ReadFile(std::string(TELVIRA_ASSETS) + "/push/results-table-two-rows.csv"));
}

TEST_F(ResultsTableTest, FolderThatCannotBeWrittenGivesNoTable) {
  strStartDir = (dir_ / "missing").string() + "/";
  workList = {0};
  WriteResultsTable("Update.csv");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "missing"));
}

}  // namespace

#include "app/work_list_builder.h"

#include <gtest/gtest.h>

#include "app/telvira_globals.h"
#include "support/scripted_ui_host.h"

namespace {

struct FailedCase {
  const char* text;
  bool failed;
};

TEST(IsFailedResult, ClassifiesTheTextsRunsLeave) {
  const FailedCase cases[] = {
      {"-", false},
      {"Success: Config", false},
      {"Success: Config&PhoneBook&FDB", false},
      {"SUCCESS", false},
      {"Transfer firmware finished!", false},
      {"FINISHED", false},
      {"Fail: Config", true},
      {"Fail: config error", true},
      {"Skip update firmware by user configuration", true},
      {"setting,updating...", true},
      {"", true},
      {"--", true},
      {" -", true},
      {"Same as file", false},
      {"Success: Config (unchanged)", false},
      {"Differs: 2 settings", true},
  };
  for (const auto& c : cases) EXPECT_EQ(IsFailedResult(c.text), c.failed) << c.text;
}

class BuildWorkListTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetTelviraGlobals(); }
  void TearDown() override { ResetTelviraGlobals(); }

  void Load(const std::vector<std::string>& results) {
    std::vector<PhoneTable::Row> rows;
    for (const auto& r : results) {
      PhoneTable::Row row;
      row[0] = r;
      rows.push_back(row);
    }
    phoneTable.AppendRows(rows);
    workList.assign(results.size() + 1, 0);
  }
  std::vector<int> Entries() const {
    return std::vector<int>(workList.begin() + 1, workList.begin() + 1 + workList[0]);
  }
  ScriptedUiHost host;
};

TEST_F(BuildWorkListTest, EmptyTableStopsWithoutMessage) {
  for (RunChoice choice : {RunChoice::kAll, RunChoice::kFailed, RunChoice::kSelected})
    EXPECT_FALSE(BuildWorkList(choice, {0}, host));
  EXPECT_TRUE(host.Texts().empty());
}

TEST_F(BuildWorkListTest, AllTakesEveryRowInOrder) {
  Load({"-", "Success: Config", "Fail: Config"});
  ASSERT_TRUE(BuildWorkList(RunChoice::kAll, {}, host));
  EXPECT_EQ(Entries(), (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(host.Texts().empty());
}

TEST_F(BuildWorkListTest, FailedTakesOnlyFailedRows) {
  Load({"Success: Config", "Fail: Config", "-", "Skip update firmware by user configuration",
        "SUCCESS: CONFIG", ""});
  ASSERT_TRUE(BuildWorkList(RunChoice::kFailed, {}, host));
  EXPECT_EQ(Entries(), (std::vector<int>{1, 3, 5}));
}

TEST_F(BuildWorkListTest, NoFailedRowIsTold) {
  Load({"-", "-", "Transfer firmware finished!"});
  EXPECT_FALSE(BuildWorkList(RunChoice::kFailed, {}, host));
  EXPECT_EQ(host.Texts(), (std::vector<std::string>{"there haven't any failure state phone!"}));
  EXPECT_EQ(host.Messages()[0].style, MessageStyle::kPlain);
}

TEST_F(BuildWorkListTest, SelectedRowsComeInAscendingOrder) {
  Load({"-", "-", "-", "-", "-", "-"});
  ASSERT_TRUE(BuildWorkList(RunChoice::kSelected, {5, 0, 3}, host));
  EXPECT_EQ(Entries(), (std::vector<int>{0, 3, 5}));
}

TEST_F(BuildWorkListTest, NoSelectedRowIsTold) {
  Load({"-", "-"});
  EXPECT_FALSE(BuildWorkList(RunChoice::kSelected, {}, host));
  // A selection that no longer matches the table (rows removed since) selects nothing.
  EXPECT_FALSE(BuildWorkList(RunChoice::kSelected, {7, -1}, host));
  EXPECT_EQ(host.Texts(), (std::vector<std::string>{"you haven't select any phone!",
                                                    "you haven't select any phone!"}));
}

TEST_F(BuildWorkListTest, RoomIsMadeWhenTheTableOutgrewTheList) {
  Load({"-", "-", "-"});
  workList.clear();
  ASSERT_TRUE(BuildWorkList(RunChoice::kAll, {}, host));
  EXPECT_EQ(Entries(), (std::vector<int>{0, 1, 2}));
}

}  // namespace

/*
 * Checks which result texts count as failed, and which row indices BuildWorkList returns for each
 * RunChoice. The fixture puts one result text per row into a PhoneTable, then passes the table, a
 * choice and a selection along with a scripted host that records message boxes. An empty optional
 * means there is nothing to run, and the host's recorded texts show whether the user was told why.
 */
#include "app/work_list_builder.h"

#include <gtest/gtest.h>

#include "config/phone_table.h"
#include "support/scripted_ui_host.h"

namespace {

struct FailedCase {
  const char* text;
  bool failed;
};

TEST(IsFailedResult, ClassifiesTheTextsRunsLeave) {
  // Case does not matter, and "-" passes only as the whole text: "--" and " -" count as failed.
  // The empty text and a progress text such as "setting,updating..." count as failed too.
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
  // Only cell 0 is filled, because it holds the result text that kFailed goes by.
  void Load(const std::vector<std::string>& results) {
    std::vector<PhoneTable::Row> rows;
    for (const auto& r : results) {
      PhoneTable::Row row;
      row[0] = r;
      rows.push_back(row);
    }
    table.AppendRows(rows);
  }
  std::optional<std::vector<int>> Build(RunChoice choice, const std::vector<int>& selected) {
    return BuildWorkList(table, choice, selected, host);
  }
  PhoneTable table;
  ScriptedUiHost host;
};

// Load is not called, so the selection {0} points past the end of the table.
TEST_F(BuildWorkListTest, EmptyTableStopsWithoutMessage) {
  for (RunChoice choice : {RunChoice::kAll, RunChoice::kFailed, RunChoice::kSelected})
    EXPECT_FALSE(Build(choice, {0}));
  EXPECT_TRUE(host.Texts().empty());
}

TEST_F(BuildWorkListTest, AllTakesEveryRowInOrder) {
  Load({"-", "Success: Config", "Fail: Config"});
  EXPECT_EQ(Build(RunChoice::kAll, {}), (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(host.Texts().empty());
}

TEST_F(BuildWorkListTest, FailedTakesOnlyFailedRows) {
  Load({"Success: Config", "Fail: Config", "-", "Skip update firmware by user configuration",
        "SUCCESS: CONFIG", ""});
  EXPECT_EQ(Build(RunChoice::kFailed, {}), (std::vector<int>{1, 3, 5}));
}

TEST_F(BuildWorkListTest, NoFailedRowIsTold) {
  Load({"-", "-", "Transfer firmware finished!"});
  EXPECT_FALSE(Build(RunChoice::kFailed, {}));
  EXPECT_EQ(host.Texts(), (std::vector<std::string>{"there haven't any failure state phone!"}));
  EXPECT_EQ(host.Messages()[0].style, MessageStyle::kPlain);
}

TEST_F(BuildWorkListTest, SelectedRowsComeInAscendingOrder) {
  Load({"-", "-", "-", "-", "-", "-"});
  EXPECT_EQ(Build(RunChoice::kSelected, {5, 0, 3}), (std::vector<int>{0, 3, 5}));
}

TEST_F(BuildWorkListTest, NoSelectedRowIsTold) {
  Load({"-", "-"});
  EXPECT_FALSE(Build(RunChoice::kSelected, {}));
  // A selection that no longer matches the table (rows removed since) selects nothing.
  EXPECT_FALSE(Build(RunChoice::kSelected, {7, -1}));
  // One text per Build call: the host keeps its messages for the whole test.
  EXPECT_EQ(host.Texts(), (std::vector<std::string>{"you haven't select any phone!",
                                                    "you haven't select any phone!"}));
}

}  // namespace

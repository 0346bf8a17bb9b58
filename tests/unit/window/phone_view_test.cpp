#include "window/phone_view.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "app/run_base.h"
#include "firmware/firmware_texts.h"

namespace {

// A small fleet: result, time, MAC, IP address, Phone#; every other column empty.
struct Fleet {
  std::vector<std::array<std::string, 5>> rows;
  PhoneView::CellText Cells() const {
    return [this](int row, int column) {
      return column < 5 ? rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)]
                        : std::string();
    };
  }
};

const Fleet kFleet{{
    {"Success: Config", "26.12.25 09:00:01", "00:1f:c6:00:01:0a", "192.168.1.10", "2010"},
    {"-", "-", "00:1f:c6:00:01:09", "192.168.1.9", "201"},
    {"Fail: tcp connection failed", "26.12.25 09:00:03", "00:1f:c6:00:01:a0", "192.168.1.100",
     "2100"},
    {kFirmwareSkipText, "26.12.25 09:00:04", "00:1f:c6:00:01:10", "10.0.0.2", "2100"},
    {"setting,updating...", "-", "00:1F:C6:00:01:0B", "192.168.1.11", "2011"},
}};

std::vector<int> Shown(const PhoneView& view) {
  std::vector<int> rows;
  for (int i = 0; i < view.ShownCount(); ++i) rows.push_back(view.TableRow(i));
  return rows;
}

TEST(PhoneViewTest, AHeaderClickSortsByValueAndASecondClickReverses) {
  struct Case {
    int column;
    std::vector<int> ascending;
  };
  // Equal cells (row 2 and 3 share a Phone#) keep file order in both directions.
  const Case cases[] = {
      {3, {3, 1, 0, 4, 2}},  // 10.0.0.2 < 192.168.1.9 < .10 < .11 < .100
      {2, {1, 0, 4, 3, 2}},  // MAC by value, whatever the case of its letters
      {4, {1, 0, 4, 2, 3}},  // 201 < 2010 < 2011 < 2100
  };
  for (const Case& c : cases) {
    PhoneView view;
    view.OnHeaderClick(c.column);
    view.Rebuild(5, kFleet.Cells());
    EXPECT_EQ(Shown(view), c.ascending) << "column " << c.column;
    view.OnHeaderClick(c.column);
    view.Rebuild(5, kFleet.Cells());
    EXPECT_FALSE(view.Ascending());
    std::vector<int> descending = Shown(view);
    if (c.column == 4) {
      EXPECT_EQ(descending, (std::vector<int>{2, 3, 4, 0, 1}));
    } else {
      EXPECT_EQ(descending, std::vector<int>(c.ascending.rbegin(), c.ascending.rend()));
    }
  }
  // Another column starts ascending again.
  PhoneView view;
  view.OnHeaderClick(3);
  view.OnHeaderClick(3);
  view.OnHeaderClick(4);
  EXPECT_TRUE(view.Ascending());
  EXPECT_EQ(view.SortColumn(), 4);
}

TEST(PhoneViewTest, FilterTextAndStatusChoiceNarrowTheRows) {
  struct Case {
    std::string filter;
    StatusChoice choice;
    std::vector<int> shown;
  };
  const Case cases[] = {
      {"", StatusChoice::kAll, {0, 1, 2, 3, 4}},
      {"192.168.1.1", StatusChoice::kAll, {0, 2, 4}},  // in any column, part of a cell
      {"01:0B", StatusChoice::kAll, {4}},
      {"01:0b", StatusChoice::kAll, {4}},  // without regard to case
      {"TCP CONNECTION", StatusChoice::kAll, {2}},
      {"no such text", StatusChoice::kAll, {}},
      // A row a run is on shows under every choice.
      {"", StatusChoice::kFailed, {2, 4}},
      {"", StatusChoice::kSucceeded, {0, 4}},
      {"", StatusChoice::kNotRun, {1, 3, 4}},  // a skipped phone was not run
      {"2100", StatusChoice::kNotRun, {3}},
  };
  for (const Case& c : cases) {
    PhoneView view;
    view.SetFilterText(c.filter);
    view.SetStatusChoice(c.choice);
    view.Rebuild(5, kFleet.Cells());
    EXPECT_EQ(Shown(view), c.shown) << "filter '" << c.filter << "'";
    EXPECT_EQ(view.Narrowed(), !c.filter.empty() || c.choice != StatusChoice::kAll);
  }
}

TEST(PhoneViewTest, PlacesMapToTableRowsAndWorkListsStayInFileOrder) {
  PhoneView view;
  view.SetFilterText("192.168.1.");
  view.OnHeaderClick(3);
  view.OnHeaderClick(3);  // descending: .100, .11, .10, .9
  view.Rebuild(5, kFleet.Cells());
  ASSERT_EQ(Shown(view), (std::vector<int>{2, 4, 0, 1}));
  EXPECT_EQ(view.ViewIndex(2), 0);
  EXPECT_EQ(view.ViewIndex(1), 3);
  EXPECT_EQ(view.ViewIndex(3), -1);  // hidden by the filter
  EXPECT_EQ(view.ViewIndex(99), -1);
  EXPECT_EQ(view.TableRow(4), -1);
  // The places selected, in any order, give the table rows in file order.
  EXPECT_EQ(view.TableRows({3, 0, 1, 7}), (std::vector<int>{1, 2, 4}));
  // A table that shrank: nothing maps outside it.
  view.Rebuild(2, kFleet.Cells());
  EXPECT_EQ(Shown(view), (std::vector<int>{0, 1}));
  EXPECT_EQ(view.ViewIndex(2), -1);
}

TEST(PhoneViewTest, NaturalOrder) {
  struct Case {
    std::string a, b;
    int order;
  };
  const Case cases[] = {
      {"9", "10", -1},
      {"007", "7", 0},
      {"a9", "A10", -1},
      {"abc", "ABC", 0},
      {"0f", "1a", -1},
      {"9f", "a0", -1},
      {"f0", "ff", -1},
      {"", "0", -1},
      {"Fail: x", "Fail: x2", -1},
      {"99999999999999999999", "100000000000000000000", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CompareNatural(c.a, c.b), c.order) << c.a << " vs " << c.b;
    EXPECT_EQ(CompareNatural(c.b, c.a), -c.order) << c.b << " vs " << c.a;
  }
}

TEST(ResultClassTest, EachResultTextHasItsClassAndMark) {
  struct Case {
    std::string text;
    ResultClass resultClass;
  };
  const Case cases[] = {
      {"-", ResultClass::kNotRun},
      {kWaitingText, ResultClass::kInProgress},
      {"setting,updating...", ResultClass::kInProgress},
      {"firmware,updating...", ResultClass::kInProgress},
      {"comparing...", ResultClass::kInProgress},
      {"Success: Config+Phonebook", ResultClass::kSuccess},
      {"Transfer firmware finished!", ResultClass::kSuccess},
      {"Same as file", ResultClass::kSuccess},
      {"Differs: 2 settings", ResultClass::kDiffers},
      {kFirmwareSkipText, ResultClass::kSkipped},
      {kRunStoppedStatus, ResultClass::kSkipped},
      {"Fail: tcp connection failed", ResultClass::kFailure},
      {"", ResultClass::kFailure},
  };
  for (const Case& c : cases) EXPECT_EQ(ClassOfResult(c.text), c.resultClass) << c.text;
  // Every class but "not run" reads without its colour.
  for (ResultClass k : {ResultClass::kInProgress, ResultClass::kSuccess, ResultClass::kSkipped,
                        ResultClass::kFailure, ResultClass::kDiffers})
    EXPECT_STRNE(ResultMark(k), "");
  EXPECT_STRNE(ResultMark(ResultClass::kSuccess), ResultMark(ResultClass::kFailure));
}

}  // namespace

namespace {
TEST(ResultClassTest, TintsShowInLightAndDarkThemesAndKeepTheTextReadable) {
  const Rgb themes[] = {{255, 255, 255}, {246, 245, 244}, {36, 36, 36}, {0, 0, 0}};
  for (const Rgb& background : themes) {
    const bool dark = Lightness(background) < 0.5;
    EXPECT_EQ(RowTint(ResultClass::kNotRun, false, background), background);
    std::vector<Rgb> tints;
    for (ResultClass k : {ResultClass::kInProgress, ResultClass::kSuccess, ResultClass::kSkipped,
                          ResultClass::kFailure}) {
      const Rgb tint = RowTint(k, false, background);
      EXPECT_NE(tint, background);
      // The theme's text colour was chosen against the background: the tint stays on its side.
      EXPECT_EQ(Lightness(tint) < 0.5, dark) << static_cast<int>(k);
      for (const Rgb& other : tints) EXPECT_NE(tint, other);
      tints.push_back(tint);
    }
    // A row the load found a fault in is told apart before any run.
    EXPECT_NE(RowTint(ResultClass::kNotRun, true, background), background);
  }
}
}  // namespace

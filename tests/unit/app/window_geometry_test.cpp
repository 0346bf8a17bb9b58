// The main window's first size, its remembered size, place and column widths, and the widths
// that fit the columns to their texts.
#include "app/window_geometry.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "platform/registry.h"
#include "support/temp_dir.h"

namespace {

const WindowRect kLaptop{0, 27, 1366, 741};  // 1366x768 less a top panel
const WindowRect kDesktop{0, 0, 1920, 1080};

TEST(FirstWindowRect, AsWideAsTheColumnsOrTheScreen) {
  struct Case {
    int columns;
    WindowRect screen, expected;
  };
  for (const Case& c : {
           Case{2900, kLaptop, {0, 97, 1366, 600}},     // wider than the screen: all of its width
           Case{1700, kDesktop, {90, 240, 1740, 600}},  // every column, centred
           Case{1700, {0, 0, 1024, 500}, {0, 0, 1024, 500}},  // no taller than the screen
       })
    EXPECT_EQ(FirstWindowRect(c.columns, 40, 600, c.screen), c.expected) << c.columns;
}

TEST(FitIntoWorkArea, ARememberedPlaceStaysOnTheScreen) {
  struct Case {
    WindowRect remembered, expected;
  };
  for (const Case& c : {
           Case{{100, 100, 800, 500}, {100, 100, 800, 500}},   // fits: kept as it was
           Case{{1800, 900, 800, 500}, {566, 268, 800, 500}},  // off the right: moved in
           Case{{-500, -50, 800, 500}, {0, 27, 800, 500}},     // off the top left
           Case{{0, 0, 1920, 1080}, {0, 27, 1366, 741}},       // a bigger screen's size
           Case{{10, 40, 50, 20}, {10, 40, 300, 200}},         // never below the least size
       })
    EXPECT_EQ(FitIntoWorkArea(c.remembered, kLaptop, 300, 200), c.expected);
}

class RememberedGeometry : public ::testing::Test {
 protected:
  void SetUp() override { ::setenv("TELVIRA_HKCU", hive.path().c_str(), 1); }
  void TearDown() override { ::unsetenv("TELVIRA_HKCU"); }
  TempDir hive;
};

TEST_F(RememberedGeometry, WindowRectComesBackWhole) {
  EXPECT_FALSE(RememberedWindowRect());
  RememberWindowRect({-8, 30, 1200, 700});
  EXPECT_EQ(RememberedWindowRect(), (WindowRect{-8, 30, 1200, 700}));
  Profile::WriteString("Window", "Height", "tall");
  EXPECT_FALSE(RememberedWindowRect());
  EXPECT_FALSE(RememberedWindowMaximized());
  RememberWindowMaximized(true);
  EXPECT_TRUE(RememberedWindowMaximized());
}

TEST_F(RememberedGeometry, ColumnWidthsOnlyWhenEveryColumnHasASaneOne) {
  EXPECT_FALSE(RememberedColumnWidths(3));
  RememberColumnWidths({80, 120, 60});
  EXPECT_EQ(RememberedColumnWidths(3), (std::vector<int>{80, 120, 60}));
  EXPECT_FALSE(RememberedColumnWidths(29));  // a table of another shape
  for (const char* broken : {"80,,60", "80,120,x", "80,120,0", "80,120,99999", "80,120,60,"}) {
    Profile::WriteString("Window", "ColumnWidths", broken);
    EXPECT_FALSE(RememberedColumnWidths(3)) << broken;
  }
}

TEST(FitColumnWidths, TheWidestOfTitleAndCellsPlusPaddingUpToTheLimit) {
  const std::vector<std::vector<std::string>> table = {{"MAC address", "IP", "Note"},
                                                       {"00:1f:c6:3a:10:65", "192.168.1.101", ""},
                                                       {"-", "10.0.0.1", std::string(500, 'x')}};
  auto width = [&](int row, int column) {
    return static_cast<int>(
               table[static_cast<std::size_t>(row + 1)][static_cast<std::size_t>(column)].size()) *
           7;
  };
  EXPECT_EQ(FitColumnWidths(3, 2, width, 12, 600),
            (std::vector<int>{17 * 7 + 12, 13 * 7 + 12, 600}));
  EXPECT_EQ(FitColumnWidths(3, 0, width, 12, 600),
            (std::vector<int>{11 * 7 + 12, 2 * 7 + 12, 4 * 7 + 12}));
}

}  // namespace

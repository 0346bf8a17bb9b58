// The progress window's rules: the percentage it shows and where each loader's window goes.
#include "loader/progress_rules.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgressPercent, IsTheShareOfTheRangeInWholePercentWithoutBlanks) {
  struct Case {
    long long x, lower, upper;
    const char* text;
  };
  const Case cases[] = {
      {128, 0, 1048576, "0%"},
      {1048576, 0, 1048576, "100%"},
      {128, 0, 512, "25%"},
      {384, 0, 512, "75%"},
      {640, 0, 512, "25%"},            // past the end: anything but 100 is taken modulo 100
      {30000000, 0, 40000000, "75%"},  // an image of tens of megabytes does not overflow
      {150, 100, 200, "50%"},
      {0, 0, 0, "0%"},  // an empty image has no steps; its range gives no division by zero
  };
  for (const Case& c : cases)
    EXPECT_EQ(ProgressPercentText(c.x, c.lower, c.upper), c.text)
        << c.x << " of " << c.lower << "..." << c.upper;
}

TEST(ProgressCounter, ShowsEachNewPercentageOnceFromTheFirstStep) {
  ProgressCounter bar;
  EXPECT_EQ(bar.PercentText(), " 0 %");
  bar.SetStep(128);
  bar.SetRange(0, 512);
  std::vector<std::string> shown;
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(bar.Step()) << "step " << i;
    shown.push_back(bar.PercentText());
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"25%", "50%", "75%", "100%"}));
  EXPECT_EQ(bar.Position(), 512);
}

TEST(ProgressCounter, AnUnchangedPercentageNeedsNoRepaint) {
  ProgressCounter bar;
  bar.SetStep(128);
  bar.SetRange(0, 1048576);
  EXPECT_TRUE(bar.Step()) << "\" 0 %\" becomes \"0%\"";
  EXPECT_EQ(bar.PercentText(), "0%");
  EXPECT_FALSE(bar.Step());
  for (int i = 2; i < 8192; ++i) bar.Step();
  EXPECT_EQ(bar.PercentText(), "100%");
  EXPECT_EQ(bar.Position(), 1048576);
  bar.Step();
  EXPECT_EQ(bar.Position(), 1048576) << "the bar stops at its end";
}

TEST(ProgressWindowPlace, CascadesTheWindowsOfOneRunAroundTheCentre) {
  struct Case {
    int w, h, sw, sh, count, slot;
    int left, top;
  };
  const Case cases[] = {
      {300, 120, 1920, 1080, 5, 0, 735, 442},
      {300, 120, 1920, 1080, 5, 4, 855, 502},
      {300, 120, 1920, 1080, 1, 0, 795, 472},
      {300, 120, 1920, 1080, 20, 19, 1080, 615},
      // The group does not fit: each window is kept on the screen.
      {300, 120, 800, 400, 20, 0, 0, 0},
      {300, 120, 800, 400, 20, 19, 500, 275},
      {300, 120, 800, 400, 20, 10, 250, 140},
      // A window larger than the screen starts at its top left.
      {900, 500, 800, 400, 1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const WindowPlace place = ProgressWindowPlace(c.w, c.h, c.sw, c.sh, c.count, c.slot);
    EXPECT_EQ(place.left, c.left) << "slot " << c.slot << " of " << c.count << " on " << c.sw;
    EXPECT_EQ(place.top, c.top) << "slot " << c.slot << " of " << c.count << " on " << c.sh;
  }
}

}  // namespace

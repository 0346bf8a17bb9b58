#include "app/list_follow.h"

#include <gtest/gtest.h>

namespace {

// One run's phones as they start, each with what the list shows at that moment (10 rows seen).
struct Step {
  int row;
  int firstVisible;
  bool scroll;
};

TEST(ListFollowerTest, FollowsUntilTheUserScrollsAwayAndAgainOnceTheRunIsBackInView) {
  const struct {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"first phone below the view", {{30, 0, true}}},
      {"phones in view need no scroll", {{0, 0, false}, {1, 0, false}, {9, 0, false}}},
      {"the list follows the run down", {{9, 0, false}, {10, 0, true}, {11, 1, true}}},
      // The list scrolled to row 10 (top 1); the user then went back to the top.
      {"user scrolled away, then back to the phone followed last",
       {{10, 0, true}, {11, 40, false}, {12, 40, false}, {13, 1, true}}},
      {"user scrolled to where the run is now",
       {{10, 0, true}, {11, 40, false}, {45, 40, false}, {50, 40, true}}},
      {"the work list jumps far ahead", {{5, 0, false}, {100, 0, true}, {200, 91, true}}},
  };
  for (const auto& c : cases) {
    ListFollower follower;
    for (const Step& step : c.steps)
      EXPECT_EQ(follower.ShouldScrollTo(step.row, step.firstVisible, 10), step.scroll)
          << c.name << ", row " << step.row;
  }
}

TEST(ListFollowerTest, ANewRunFollowsAgain) {
  ListFollower follower;
  EXPECT_TRUE(follower.ShouldScrollTo(20, 0, 10));
  EXPECT_FALSE(follower.ShouldScrollTo(21, 60, 10));  // scrolled away
  follower.Reset();
  EXPECT_TRUE(follower.ShouldScrollTo(0, 60, 10));
}

}  // namespace

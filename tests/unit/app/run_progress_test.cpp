/*
 * Feeds RunProgress hand-made events and checks its counts, its progress line and its estimate. No
 * time passes in the test: the time points are passed in, so the texts can be compared exactly.
 */
#include "app/run_progress.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

RunEvent Started(int index) { return {RunEvent::Kind::kPhoneStarted, index, {}}; }
RunEvent Done(int index, bool success) {
  RunEvent event{RunEvent::Kind::kPhoneDone, index, {}};
  event.phone.success = success;
  return event;
}

TEST(RunProgressTest, CountsPhonesInFlightDoneAndFailedAndEstimatesTheRest) {
  const auto start = RunProgress::Clock::time_point{};
  RunProgress progress(10, start);
  EXPECT_EQ(progress.Text(start), "0 of 10 phones done, 0 failed, 0:00 elapsed");

  progress.OnEvent(Started(0));
  progress.OnEvent(Started(1));
  EXPECT_EQ(progress.InFlight(), 2);
  progress.OnEvent(Done(1, false));
  progress.OnEvent(Done(0, true));
  EXPECT_EQ(progress.InFlight(), 0);
  // The last start counts, not the last end: phone 0 finished after phone 1.
  EXPECT_EQ(progress.LastStarted(), 1);
  // 2 phones in 20 s: 8 left at 10 s each.
  EXPECT_EQ(progress.Text(start + 20s),
            "2 of 10 phones done, 1 failed, 0:20 elapsed, about 1:20 left");

  // Phones a stopped run never reached are done without a start.
  for (int i = 2; i < 10; ++i) progress.OnEvent(Done(i, false));
  // The 8 phones without a start must not pull the in-flight count below 0. Their failures add to
  // the 1 from before, which makes 9.
  EXPECT_EQ(progress.Done(), 10);
  EXPECT_EQ(progress.Failed(), 9);
  EXPECT_EQ(progress.InFlight(), 0);
  EXPECT_EQ(progress.TimeLeft(start + 20s), 0s);
}

TEST(RunProgressTest, DurationsReadAsMinutesAndHours) {
  // 3723 s is 1 h 2 min 3 s; the minutes are padded to two digits only behind an hour, and a
  // negative duration reads as zero.
  const struct {
    std::chrono::seconds duration;
    const char* text;
  } cases[] = {{0s, "0:00"},     {59s, "0:59"},      {61s, "1:01"},
               {3599s, "59:59"}, {3723s, "1:02:03"}, {-5s, "0:00"}};
  for (const auto& c : cases) EXPECT_EQ(FormatDuration(c.duration), c.text) << c.duration.count();
}

}  // namespace

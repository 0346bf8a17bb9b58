/*
 * Takes a RunWatch through runs made of hand-built events: OnRunStarted, the phones' events,
 * perhaps a stop request, then OnRunFinished with the result. RunText follows the live progress
 * until the finish, then holds the outcome until the next start or ClearOutcome(). The reasons of
 * failed phones are kept by table row, apart from that text, and outlive the run.
 */
#include "app/run_watch.h"

#include <gtest/gtest.h>

#include "app/run_base.h"
#include "firmware/firmware_texts.h"

namespace {

using namespace std::chrono_literals;
const auto kStart = RunWatch::Clock::time_point{};

// index is the phone's place in the run, row its place in the table. They differ when a run takes
// only some rows, and ReasonText goes by the row.
RunEvent Started(int index, int row) {
  RunEvent event{RunEvent::Kind::kPhoneStarted, index, {}};
  event.phone.row = row;
  return event;
}
RunEvent Done(int index, int row, bool success, const std::string& reason = "",
              const std::string& status = "") {
  RunEvent event{RunEvent::Kind::kPhoneDone, index, {}};
  event.phone.row = row;
  event.phone.address = "192.168.1." + std::to_string(101 + row);
  event.phone.success = success;
  event.phone.reason = reason;
  event.phone.status = status;
  return event;
}
// Counts the very events the watch is fed, so that the two agree. A phone the stop left out has
// success false and lands in failures too; only its status tells it from a real failure.
RunResult ResultOf(const std::vector<RunEvent>& done, bool stopped) {
  RunResult result;
  result.reachedPhones = true;
  result.stopped = stopped;
  for (const RunEvent& event : done) {
    result.phones.push_back(event.phone);
    ++(event.phone.success ? result.successes : result.failures);
  }
  return result;
}

TEST(RunWatchTest, ARunFromStartThroughStopToItsOutcome) {
  RunWatch watch;
  EXPECT_EQ(watch.Activity(), RunActivity::kIdle);
  EXPECT_EQ(watch.RunText(kStart), "");
  // There is a progress only while a run is on, so callers have to check for null.
  EXPECT_EQ(watch.Progress(), nullptr);

  watch.OnRunStarted(4, kStart);
  EXPECT_EQ(watch.Activity(), RunActivity::kRunning);
  const std::vector<RunEvent> done = {
      Done(0, 0, true), Done(1, 1, false, "no answer to the connection within 2 s"),
      Done(2, 2, false, "", kRunStoppedStatus), Done(3, 3, false, "", kRunStoppedStatus)};
  watch.OnEvent(Started(0, 0));
  watch.OnEvent(Started(1, 1));
  watch.OnEvent(done[0]);
  EXPECT_EQ(watch.Progress()->LastStarted(), 1);
  // 1 phone took 10 s, so the 3 left are put at 30 s.
  EXPECT_EQ(watch.RunText(kStart + 10s),
            "1 of 4 phones done, 0 failed, 0:10 elapsed, about 0:30 left");

  watch.OnStopRequested();
  EXPECT_EQ(watch.Activity(), RunActivity::kStopping);
  for (std::size_t i = 1; i < done.size(); ++i) watch.OnEvent(done[i]);
  // rfind from position 0 compares the beginning only and leaves the times open. The two phones
  // not reached still count as failed here; the outcome below splits the 3 into 1 failed and 2 not
  // updated.
  EXPECT_EQ(watch.RunText(kStart + 20s).rfind("Stopping: 4 of 4 phones done, 3 failed", 0), 0u);

  watch.OnEvent({RunEvent::Kind::kRunEnded, -1, {}});
  watch.OnRunFinished(ResultOf(done, true), kStart + 21s);
  EXPECT_EQ(watch.Activity(), RunActivity::kIdle);
  EXPECT_EQ(watch.Progress(), nullptr);
  // The duration was fixed at the finish, 21 s after the start, however late the text is asked
  // for.
  EXPECT_EQ(watch.RunText(kStart + 99s),
            "Run stopped: 1 updated, 1 failed, 2 not updated of 4 phones in 0:21");
  // A stop that comes after the end changes nothing.
  watch.OnStopRequested();
  EXPECT_EQ(watch.Activity(), RunActivity::kIdle);
}

TEST(RunWatchTest, OutcomesOfRunsThatWereNotStopped) {
  RunWatch watch;
  watch.OnRunStarted(2, kStart);
  // No phone events were fed: the outcome's counts come from the result alone.
  watch.OnRunFinished(
      ResultOf({Done(0, 0, true), Done(1, 1, false, "refused by the phone")}, false), kStart + 65s);
  EXPECT_EQ(watch.RunText(kStart), "Run ended: 1 updated, 1 failed of 2 phones in 1:05");

  // A firmware run whose rows all say no: skipped, not failed (the report still counts them
  // as failed).
  watch.OnRunStarted(2, kStart);
  const std::vector<RunEvent> skipped = {Done(0, 0, false, "", kFirmwareSkipText),
                                         Done(1, 1, false, "", kFirmwareSkipText)};
  for (const RunEvent& event : skipped) watch.OnEvent(event);
  EXPECT_EQ(watch.RunText(kStart + 2s),
            "2 of 2 phones done, 0 failed, 2 skipped, 0:02 elapsed, about 0:00 left");
  watch.OnRunFinished(ResultOf(skipped, false), kStart + 3s);
  EXPECT_EQ(watch.RunText(kStart), "Run ended: 0 updated, 0 failed, 2 skipped of 2 phones in 0:03");
  // Open and Close forget it.
  watch.ClearOutcome();
  EXPECT_EQ(watch.RunText(kStart), "");

  // The update log file could not be opened: no phone was contacted.
  watch.OnRunStarted(2, kStart);
  // Unlike ResultOf(), the default result does not set reachedPhones, so the text carries no
  // counts.
  watch.OnRunFinished(RunResult{}, kStart);
  EXPECT_EQ(watch.RunText(kStart), "Run ended before its first phone");
}

TEST(RunWatchTest, EachRowKeepsTheReasonOfItsLastUpdateUntilTheRowsChange) {
  RunWatch watch;
  watch.OnRunStarted(3, kStart);
  watch.OnEvent(Done(0, 4, false, "refused by the phone"));
  watch.OnEvent(Done(1, 7, false, "reply 12 of 64 missing after 10 s"));
  watch.OnEvent(Done(2, 9, true));
  // The result is empty, so the reasons below can only come from the events.
  watch.OnRunFinished({}, kStart);
  EXPECT_EQ(watch.ReasonText(4), "192.168.1.105: refused by the phone");
  EXPECT_EQ(watch.ReasonText(7), "192.168.1.108: reply 12 of 64 missing after 10 s");
  EXPECT_EQ(watch.ReasonText(9), "");

  // A later run over the failed rows: row 4 now succeeds, row 7 is not reached.
  watch.OnRunStarted(2, kStart);
  watch.OnEvent(Done(0, 4, true));
  // Row 7 was not updated again, yet its old reason goes: a done event replaces what its row had,
  // even with nothing.
  watch.OnEvent(Done(1, 7, false, "", kRunStoppedStatus));
  EXPECT_EQ(watch.ReasonText(4), "");
  EXPECT_EQ(watch.ReasonText(7), "");

  // Gives row 7 a reason again, so that the empty text below can only be the work of
  // OnRowsChanged().
  watch.OnEvent(Done(1, 7, false, "commit not acknowledged"));
  watch.OnRowsChanged();
  EXPECT_EQ(watch.ReasonText(7), "");
}

}  // namespace

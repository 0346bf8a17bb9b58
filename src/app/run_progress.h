// RunProgress: what a front end shows while a run goes on — phones done of the total, how many
// failed, the time since the start and an estimate of the time left. It is fed the run's own
// events on the front end's thread, so it never reads the phone table or a status text.
#pragma once
#include <chrono>
#include <optional>
#include <string>

#include "app/run_events.h"

class RunProgress {
 public:
  using Clock = std::chrono::steady_clock;

  RunProgress(int totalPhones, Clock::time_point start) : total_(totalPhones), start_(start) {}

  void OnEvent(const RunEvent& event);

  int Total() const { return total_; }
  int Done() const { return done_; }
  int Failed() const { return failed_; }
  int Skipped() const { return skipped_; }
  int InFlight() const { return started_ - done_; }
  // The phone started last (its place in the work list); -1 before the first.
  int LastStarted() const { return lastStarted_; }

  std::chrono::seconds Elapsed(Clock::time_point now) const;
  // The mean time per finished phone times the phones left; none before the first phone is done.
  std::optional<std::chrono::seconds> TimeLeft(Clock::time_point now) const;

  // "12 of 200 phones done, 1 failed, 0:42 elapsed, about 3:10 left"
  std::string Text(Clock::time_point now) const;

 private:
  int total_;
  Clock::time_point start_;
  int started_ = 0;
  int done_ = 0;
  int failed_ = 0;
  int skipped_ = 0;  // left out by the row's own choice (no firmware update)
  int lastStarted_ = -1;
};

// "0:42", "3:10", "1:02:03".
std::string FormatDuration(std::chrono::seconds duration);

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

  RunProgress(int totalPhones, Clock::time_point start) : m_total(totalPhones), m_start(start) {}

  void OnEvent(const RunEvent& event);

  int Total() const { return m_total; }
  int Done() const { return m_done; }
  int Failed() const { return m_failed; }
  int Skipped() const { return m_skipped; }
  int InFlight() const { return m_started - m_done; }
  // The phone started last (its place in the work list); -1 before the first.
  int LastStarted() const { return m_lastStarted; }

  std::chrono::seconds Elapsed(Clock::time_point now) const;
  // The mean time per finished phone times the phones left; none before the first phone is done.
  std::optional<std::chrono::seconds> TimeLeft(Clock::time_point now) const;

  // "12 of 200 phones done, 1 failed, 0:42 elapsed, about 3:10 left"
  std::string Text(Clock::time_point now) const;

 private:
  int m_total;
  Clock::time_point m_start;
  int m_started = 0;
  int m_done = 0;
  int m_failed = 0;
  int m_skipped = 0;  // left out by the row's own choice (no firmware update)
  int m_lastStarted = -1;
};

// "0:42", "3:10", "1:02:03".
std::string FormatDuration(std::chrono::seconds duration);

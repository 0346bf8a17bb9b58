// RunWatch: what the main window shows of its runs beside the phone table, fed the runs' own
// events on the UI thread: the progress of the run going on, where it stands for the Stop
// command, the outcome of the last run, and why each row's last update failed (kept after the
// run, until the table's rows change). It never reads the phone table or a status text.
#pragma once
#include <map>
#include <optional>
#include <string>

#include "app/main_window_rules.h"
#include "app/run_events.h"
#include "app/run_progress.h"
#include "app/run_result.h"

class RunWatch {
 public:
  using Clock = RunProgress::Clock;

  void OnRunStarted(int totalPhones, Clock::time_point now);
  // The user asked the run going on to stop.
  void OnStopRequested();
  void OnEvent(const RunEvent& event);
  // After the run's Finish(), with its whole result.
  // done: what the run does to a phone, as its outcome says it ("updated", "compared").
  void OnRunFinished(const RunResult& result, Clock::time_point now,
                     const std::string& done = "updated");
  // A load or File > Close replaced the rows: no reason belongs to them any more.
  void OnRowsChanged() { reasons_.clear(); }
  // File > Open and File > Close: the last run's outcome belongs to the rows that are gone.
  void ClearOutcome() {
    if (!progress_) outcome_.clear();
  }

  RunActivity Activity() const { return activity_; }
  // The progress of the run going on, nothing when none does.
  const RunProgress* Progress() const;
  // The status bar's run text: the progress while a run goes on, then the outcome of the last
  // run; empty before the first.
  std::string RunText(Clock::time_point now) const;
  // "192.168.1.104: no answer to the connection within 2 s" for a row whose last update
  // failed with a known reason; empty otherwise.
  std::string ReasonText(int row) const;

 private:
  std::optional<RunProgress> progress_;
  RunActivity activity_ = RunActivity::kIdle;
  std::string outcome_;
  std::map<int, std::string> reasons_;  // by phone-table row
};

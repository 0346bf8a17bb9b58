/*
 * Follows one run at a time from OnRunStarted through OnEvent to OnRunFinished. The progress
 * object exists just for that span, and RunText picks between live progress and the last outcome
 * by whether it is there. The failure reasons live apart from it, keyed by table row, and so
 * survive from run to run.
 */
#include "app/run_watch.h"

#include "app/run_base.h"
#include "firmware/firmware_texts.h"

void RunWatch::OnRunStarted(int totalPhones, Clock::time_point now) {
  progress_.emplace(totalPhones, now);
  activity_ = RunActivity::kRunning;
  outcome_.clear();
}

void RunWatch::OnStopRequested() {
  // A stop request that arrives after the run has finished must not move the idle state to
  // stopping.
  if (activity_ == RunActivity::kRunning) activity_ = RunActivity::kStopping;
}

void RunWatch::OnEvent(const RunEvent& event) {
  if (progress_) progress_->OnEvent(event);
  if (event.kind != RunEvent::Kind::kPhoneDone) return;
  const PhoneOutcome& phone = event.phone;
  // A row keeps the reason of its last update only: a success or a phone without a known
  // reason drops what an earlier run said.
  if (phone.success || phone.reason.empty())
    reasons_.erase(phone.row);
  else
    reasons_[phone.row] = phone.address + ": " + phone.reason;
}

void RunWatch::OnRunFinished(const RunResult& result, Clock::time_point now,
                             const std::string& done) {
  activity_ = RunActivity::kIdle;
  const std::string elapsed = progress_ ? FormatDuration(progress_->Elapsed(now)) : "0:00";
  const int total = static_cast<int>(result.phones.size());
  if (!result.reachedPhones) {
    outcome_ = "Run ended before its first phone";
  } else {
    // The report counts a phone the run left out as failed; here it is told apart.
    int notReached = 0, skipped = 0;
    for (const PhoneOutcome& phone : result.phones) {
      notReached += phone.status == kRunStoppedStatus;
      skipped += phone.status == kFirmwareSkipText;
    }
    // The result's failures include skipped and unreached phones, so both are subtracted. With 10
    // phones, 6 successes and 4 failures, of which 1 was skipped and 2 not reached, the text says
    // 6 updated, 1 failed, 1 skipped, 2 not updated.
    outcome_ = std::string(result.stopped ? "Run stopped: " : "Run ended: ") +
               std::to_string(result.successes) + " " + done + ", " +
               std::to_string(result.failures - notReached - skipped) + " failed";
    if (skipped > 0) outcome_ += ", " + std::to_string(skipped) + " skipped";
    if (notReached > 0) outcome_ += ", " + std::to_string(notReached) + " not " + done;
    outcome_ += " of " + std::to_string(total) + " phones in " + elapsed;
  }
  // Comes last because the elapsed time above is read from it; from here on RunText returns the
  // outcome.
  progress_.reset();
}

// The pointer refers into the optional, so it must not be kept past OnRunFinished or the next
// OnRunStarted.
const RunProgress* RunWatch::Progress() const { return progress_ ? &*progress_ : nullptr; }

std::string RunWatch::RunText(Clock::time_point now) const {
  if (!progress_) return outcome_;
  const std::string progress = progress_->Text(now);
  return activity_ == RunActivity::kStopping ? "Stopping: " + progress : progress;
}

std::string RunWatch::ReasonText(int row) const {
  const auto it = reasons_.find(row);
  return it == reasons_.end() ? std::string() : it->second;
}

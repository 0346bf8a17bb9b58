#include "app/run_watch.h"

#include "app/run_base.h"
#include "firmware/firmware_texts.h"

void RunWatch::OnRunStarted(int totalPhones, Clock::time_point now) {
  m_progress.emplace(totalPhones, now);
  m_activity = RunActivity::kRunning;
  m_strOutcome.clear();
}

void RunWatch::OnStopRequested() {
  if (m_activity == RunActivity::kRunning) m_activity = RunActivity::kStopping;
}

void RunWatch::OnEvent(const RunEvent& event) {
  if (m_progress) m_progress->OnEvent(event);
  if (event.kind != RunEvent::Kind::kPhoneDone) return;
  const PhoneOutcome& phone = event.phone;
  // A row keeps the reason of its last update only: a success or a phone without a known
  // reason drops what an earlier run said.
  if (phone.success || phone.reason.empty())
    m_reasons.erase(phone.row);
  else
    m_reasons[phone.row] = phone.address + ": " + phone.reason;
}

void RunWatch::OnRunFinished(const RunResult& result, Clock::time_point now,
                             const std::string& done) {
  m_activity = RunActivity::kIdle;
  const std::string elapsed = m_progress ? FormatDuration(m_progress->Elapsed(now)) : "0:00";
  const int total = static_cast<int>(result.phones.size());
  if (!result.reachedPhones) {
    m_strOutcome = "Run ended before its first phone";
  } else {
    // The report counts a phone the run left out as failed; here it is told apart.
    int notReached = 0, skipped = 0;
    for (const PhoneOutcome& phone : result.phones) {
      notReached += phone.status == kRunStoppedStatus;
      skipped += phone.status == kFirmwareSkipText;
    }
    m_strOutcome = std::string(result.stopped ? "Run stopped: " : "Run ended: ") +
                   std::to_string(result.successes) + " " + done + ", " +
                   std::to_string(result.failures - notReached - skipped) + " failed";
    if (skipped > 0) m_strOutcome += ", " + std::to_string(skipped) + " skipped";
    if (notReached > 0) m_strOutcome += ", " + std::to_string(notReached) + " not " + done;
    m_strOutcome += " of " + std::to_string(total) + " phones in " + elapsed;
  }
  m_progress.reset();
}

const RunProgress* RunWatch::Progress() const { return m_progress ? &*m_progress : nullptr; }

std::string RunWatch::RunText(Clock::time_point now) const {
  if (!m_progress) return m_strOutcome;
  const std::string progress = m_progress->Text(now);
  return m_activity == RunActivity::kStopping ? "Stopping: " + progress : progress;
}

std::string RunWatch::ReasonText(int row) const {
  const auto it = m_reasons.find(row);
  return it == m_reasons.end() ? std::string() : it->second;
}

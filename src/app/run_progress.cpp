#include "app/run_progress.h"

#include <cstdio>

#include "firmware/firmware_texts.h"

void RunProgress::OnEvent(const RunEvent& event) {
  switch (event.kind) {
    case RunEvent::Kind::kPhoneStarted:
      ++m_started;
      m_lastStarted = event.index;
      break;
    case RunEvent::Kind::kPhoneDone:
      // A phone the run never reached (stopped) is done without having been started.
      if (m_done == m_started) ++m_started;
      ++m_done;
      if (event.phone.status == kFirmwareSkipText)
        ++m_skipped;
      else if (!event.phone.success)
        ++m_failed;
      break;
    case RunEvent::Kind::kRunEnded:
      break;
  }
}

std::chrono::seconds RunProgress::Elapsed(Clock::time_point now) const {
  return std::chrono::duration_cast<std::chrono::seconds>(now - m_start);
}

std::optional<std::chrono::seconds> RunProgress::TimeLeft(Clock::time_point now) const {
  if (m_done == 0) return std::nullopt;
  const auto perPhone = (now - m_start) / m_done;
  return std::chrono::duration_cast<std::chrono::seconds>(perPhone * (m_total - m_done));
}

std::string RunProgress::Text(Clock::time_point now) const {
  std::string text = std::to_string(m_done) + " of " + std::to_string(m_total) + " phones done, " +
                     std::to_string(m_failed) + " failed, ";
  if (m_skipped > 0) text += std::to_string(m_skipped) + " skipped, ";
  text += FormatDuration(Elapsed(now)) + " elapsed";
  if (const auto left = TimeLeft(now)) text += ", about " + FormatDuration(*left) + " left";
  return text;
}

std::string FormatDuration(std::chrono::seconds duration) {
  const long long total = duration.count() < 0 ? 0 : duration.count();
  char text[32];
  if (total >= 3600)
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", total / 3600, total / 60 % 60,
                  total % 60);
  else
    std::snprintf(text, sizeof text, "%lld:%02lld", total / 60, total % 60);
  return text;
}

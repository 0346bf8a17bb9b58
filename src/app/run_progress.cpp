/*
 * Keeps running counts from the phone events and derives the elapsed time, the estimate and the
 * status text from them on request. The caller passes in the current time, so nothing here reads a
 * clock.
 */
#include "app/run_progress.h"

#include <cstdio>

#include "firmware/firmware_texts.h"

void RunProgress::OnEvent(const RunEvent& event) {
  switch (event.kind) {
    case RunEvent::Kind::kPhoneStarted:
      ++started_;
      lastStarted_ = event.index;
      break;
    case RunEvent::Kind::kPhoneDone:
      // A phone the run never reached (stopped) is done without having been started.
      if (done_ == started_) ++started_;
      ++done_;
      // A skipped phone also has success false, so its status is tested first to keep it out of
      // the failed count.
      if (event.phone.status == kFirmwareSkipText)
        ++skipped_;
      else if (!event.phone.success)
        ++failed_;
      break;
    case RunEvent::Kind::kRunEnded:
      break;
  }
}

std::chrono::seconds RunProgress::Elapsed(Clock::time_point now) const {
  return std::chrono::duration_cast<std::chrono::seconds>(now - start_);
}

std::optional<std::chrono::seconds> RunProgress::TimeLeft(Clock::time_point now) const {
  if (done_ == 0) return std::nullopt;
  // This is run time per finished phone, not time spent on one phone, so phones handled in
  // parallel are allowed for. With 10 of 50 done after 40 s it is 4 s, and the 40 left give 160 s,
  // shown as "2:40".
  const auto perPhone = (now - start_) / done_;
  return std::chrono::duration_cast<std::chrono::seconds>(perPhone * (total_ - done_));
}

std::string RunProgress::Text(Clock::time_point now) const {
  std::string text = std::to_string(done_) + " of " + std::to_string(total_) + " phones done, " +
                     std::to_string(failed_) + " failed, ";
  if (skipped_ > 0) text += std::to_string(skipped_) + " skipped, ";
  text += FormatDuration(Elapsed(now)) + " elapsed";
  if (const auto left = TimeLeft(now)) text += ", about " + FormatDuration(*left) + " left";
  return text;
}

std::string FormatDuration(std::chrono::seconds duration) {
  const long long total = duration.count() < 0 ? 0 : duration.count();
  char text[32];
  // 3723 s gives 1 hour, 62 % 60 = 2 minutes and 3 seconds: "1:02:03".
  if (total >= 3600)
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", total / 3600, total / 60 % 60,
                  total % 60);
  else
    std::snprintf(text, sizeof text, "%lld:%02lld", total / 60, total % 60);
  return text;
}

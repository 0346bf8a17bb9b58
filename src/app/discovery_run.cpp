/*
 * Follows a single probe from start to stop, passing on phones as they are listed.
 */
#include "app/discovery_run.h"

#include <chrono>

std::optional<std::vector<PhoneRow>> DiscoveryRun::ProbeFor(
    std::optional<std::uint32_t> localAddress, double waitSeconds,
    const std::function<void(const PhoneRow&)>& onListed) {
  using Clock = std::chrono::steady_clock;
  const auto wait =
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(waitSeconds));
  discovery_.SetAnswerWait(std::chrono::duration_cast<std::chrono::milliseconds>(wait));
  if (!discovery_.Start(localAddress)) return std::nullopt;
  auto take = [this, &onListed] {
    for (const DiscoveryEvent& event : discovery_.TakeEvents())
      if (event.kind == DiscoveryEvent::Kind::kPhoneListed && onListed) onListed(event.row);
  };
  const Clock::time_point end = discovery_.ProbeSentAt() + wait;
  for (;;) {
    take();
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    // Less than a whole millisecond left rounds down to 0 and ends the loop, so the wait below
    // gets a positive time.
    if (left.count() <= 0) break;
    discovery_.WaitForEvent(static_cast<int>(left.count()));
  }
  discovery_.Stop();
  // Phones listed since the last take are handed over before the rows are returned.
  take();
  return discovery_.Rows();
}

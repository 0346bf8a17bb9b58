// DiscoveryRun: the Phone List's discovery as the front ends drive it. The window follows it
// as it goes (Start, Refresh on the user's word, the events drained on its UI thread, Stop
// when it closes); telvira-cli follows one probe to the end of its wait (ProbeFor). Threads
// as PhoneDiscovery's: Start, Refresh, ProbeFor and Stop from the front end's thread,
// TakeEvents and the rest from any thread.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "discovery/phone_discovery.h"

class DiscoveryRun {
 public:
  // Called when events wait to be taken (on the event loop's thread). Set before Start.
  void SetWake(std::function<void()> wake) { discovery_.SetWake(std::move(wake)); }

  // Replies count from each probe until this long after it (PhoneDiscovery's default
  // otherwise). Any time; ProbeFor sets its own wait.
  void SetAnswerWait(std::chrono::milliseconds wait) { discovery_.SetAnswerWait(wait); }

  // Listens on localAddress (network order; nothing: the default choice) and sends the first
  // probe. False when discovery could not start.
  bool Start(std::optional<std::uint32_t> localAddress = std::nullopt) {
    return discovery_.Start(localAddress);
  }
  // Forgets every row, then probes again (from a new local address, when given).
  void Refresh(std::optional<std::uint32_t> localAddress = std::nullopt) {
    discovery_.Refresh(localAddress);
  }
  void Stop() { discovery_.Stop(); }

  // Starts, hands each phone listed to onListed (may be empty) as it comes until waitSeconds
  // after the probe went, then stops. The rows listed; nothing when discovery could not start.
  std::optional<std::vector<PhoneRow>> ProbeFor(
      std::optional<std::uint32_t> localAddress, double waitSeconds,
      const std::function<void(const PhoneRow&)>& onListed);

  std::vector<DiscoveryEvent> TakeEvents() { return discovery_.TakeEvents(); }
  std::vector<PhoneRow> Rows() const { return discovery_.Rows(); }
  // More phones replied than a list holds; PhoneListFullNote() says so.
  bool ListFull() const { return discovery_.ListFull(); }
  std::size_t LateReplies() const { return discovery_.LateReplies(); }
  std::uint32_t LocalAddress() const { return discovery_.LocalAddress(); }

 private:
  PhoneDiscovery discovery_;
};

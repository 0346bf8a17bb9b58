// Event: a signalled/not-signalled flag that threads wait on, with auto or manual reset.
// Every function may be called from any thread.
#pragma once
#include <condition_variable>
#include <mutex>

class Event {
 public:
  enum Kind { kAutoReset, kManualReset };
  static constexpr int kInfinite = -1;

  explicit Event(Kind kind = kAutoReset, bool initiallySignalled = false);
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  void Set();
  void Reset();
  // Waits until the event is signalled or timeoutMs have passed (kInfinite: no limit).
  // True when signalled; an auto-reset event is then consumed by this wait. False on time-out.
  bool Wait(int timeoutMs = kInfinite);
  // True when signalled at this moment; consumes nothing.
  bool IsSet() const;

 private:
  const Kind kind_;
  bool signalled_;
  mutable std::mutex mutex_;
  std::condition_variable cond_;
};

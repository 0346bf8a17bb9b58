// The progress of a run as one stream of typed events. The run's thread pushes them; the front
// end drains them in one place on its own thread (the window on its UI thread, the CLI on its
// main thread). The last event of every run is kRunEnded.
#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "app/run_result.h"

struct RunEvent {
  enum class Kind { kPhoneStarted, kPhoneDone, kRunEnded };
  Kind kind = Kind::kRunEnded;
  int index = -1;      // the phone's place in the work list (0 is the first phone)
  PhoneOutcome phone;  // row, address and MAC; status, time and success once done
};

class RunEventQueue {
 public:
  // Called on the pushing thread after each push, outside the lock: the window uses it to ask
  // its UI thread to drain. Set before the run starts.
  void SetWake(std::function<void()> wake) { wake_ = std::move(wake); }

  // Any thread.
  void Push(RunEvent event);
  // The events pushed so far, oldest first; empty when there are none.
  std::vector<RunEvent> TakeAll();
  // Waits up to timeoutMs for an event; true when one is there.
  bool WaitForEvent(int timeoutMs);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<RunEvent> events_;
  std::function<void()> wake_;
};

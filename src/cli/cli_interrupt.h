// StopOnInterrupt: Ctrl-C during a run. The first SIGINT asks the run to stop (phones in
// flight finish, the files are written as always); a second one ends the program at once with
// status 130. SIGTERM (a service manager, kill) and SIGHUP (a closed terminal) count as Ctrl-C.
#pragma once
#include <functional>
#include <string>

#include "platform/stop_signals.h"

class RunBase;
class UiHost;

// The exit status of a program ended by the second Ctrl-C.
inline constexpr int kInterruptedStatus = 130;

class StopOnInterrupt : public StopSignals {
 public:
  // Main thread, before the run starts. onFirst is called on this object's thread.
  explicit StopOnInterrupt(std::function<void()> onFirst)
      : StopSignals({SIGINT, SIGTERM, SIGHUP}, kInterruptedStatus,
                    [onFirst = std::move(onFirst)](int) {
                      if (onFirst) onFirst();
                    }) {}
};

// The first Ctrl-C of a run, for StopOnInterrupt: says "Stopping: <finishing> finish; Ctrl-C
// again ends at once", then asks the run to stop.
std::function<void()> AnnounceAndStop(RunBase& run, UiHost& host, const std::string& finishing);

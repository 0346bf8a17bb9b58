// StopOnInterrupt: Ctrl-C during a run. The first SIGINT asks the run to stop (phones in
// flight finish, the files are written as always); a second one ends the program at once with
// status 130. SIGTERM (a service manager, kill) and SIGHUP (a closed terminal) count as Ctrl-C. The
// signal handler only writes one byte into a pipe (or ends the process); a thread of this object
// reads the pipe and makes the call, off the signal's context.
#pragma once
#include <signal.h>

#include <functional>
#include <string>
#include <thread>

class RunBase;
class UiHost;

class StopOnInterrupt {
 public:
  // Main thread, before the run starts. onFirst is called on this object's thread.
  explicit StopOnInterrupt(std::function<void()> onFirst);
  // Puts the earlier SIGINT handling back and ends the thread.
  ~StopOnInterrupt();
  StopOnInterrupt(const StopOnInterrupt&) = delete;
  StopOnInterrupt& operator=(const StopOnInterrupt&) = delete;

 private:
  void Listen();

  std::function<void()> m_onFirst;
  int m_pipe[2] = {-1, -1};
  // SIGINT, SIGTERM, SIGHUP: the handling before this object, put back by the destructor.
  struct sigaction m_previous[3]{};
  bool m_installed[3] = {false, false, false};
  std::thread m_thread;
};

// The first Ctrl-C of a run, for StopOnInterrupt: says "Stopping: <finishing> finish; Ctrl-C
// again ends at once", then asks the run to stop.
std::function<void()> AnnounceAndStop(RunBase& run, UiHost& host, const std::string& finishing);

// The exit status of a program ended by the second Ctrl-C.
inline constexpr int kInterruptedStatus = 130;

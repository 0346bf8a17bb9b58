// StopSignals: signals that ask a program to stop (Ctrl-C, SIGTERM from a service manager or
// kill, SIGHUP from a closed terminal or session). The first asks the program to stop as its
// user would; a second one ends it at once. The signal handler only writes one byte into a
// pipe (or ends the process); a thread of this object reads the pipe and makes the call, off
// the signal's context. One object at a time in a process.
#pragma once
#include <signal.h>

#include <functional>
#include <thread>
#include <vector>

class StopSignals {
 public:
  // The status of a program that a second signal ended: 128 + that signal, as a shell shows a
  // program the signal killed.
  static constexpr int kStatusOfSignal = -1;

  // Before the program's threads start. onFirst(signal) is called on this object's thread;
  // endStatus is the exit status a second signal ends the program with (or kStatusOfSignal).
  StopSignals(std::vector<int> signals, int endStatus, std::function<void(int signal)> onFirst);
  // Puts the earlier handling of each signal back and ends the thread.
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

 private:
  void Listen();

  std::vector<int> signals_;
  std::function<void(int)> onFirst_;
  int pipe_[2] = {-1, -1};
  std::vector<struct sigaction> previous_;  // the handling before this object, per signal
  std::vector<bool> installed_;
  std::thread thread_;
};

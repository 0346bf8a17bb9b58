#include "support/thread_activity.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "support/wait_for.h"

namespace {

struct ThreadState {
  bool asleep = false;
  long long switches = -1;  // voluntary and involuntary context switches so far
  bool operator==(const ThreadState&) const = default;
};

std::string TaskPath(int threadId) { return "/proc/self/task/" + std::to_string(threadId); }

// From /proc/self/task/<id>/status: "State:\tS (sleeping)" and the two switch counters.
// A thread that has ended reads as asleep with no counters.
ThreadState ReadThreadState(int threadId) {
  ThreadState state;
  std::ifstream status(TaskPath(threadId) + "/status");
  if (!status) return {true, -1};
  std::string line;
  long long switches = 0;
  int counters = 0;
  while (std::getline(status, line)) {
    if (line.rfind("State:", 0) == 0) {
      const std::size_t letter = line.find_first_not_of(" \t", 6);
      state.asleep = letter != std::string::npos && line[letter] == 'S';
    } else if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
               line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
      switches += std::stoll(line.substr(line.find(':') + 1));
      ++counters;
    }
  }
  if (counters == 2) state.switches = switches;
  return state;
}

// Every other thread's state; nothing while one of them is not asleep.
std::optional<std::map<int, ThreadState>> SleepingOthers() {
  std::map<int, ThreadState> others;
  const int self = CurrentThreadId();
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", ec)) {
    const int id = std::stoi(entry.path().filename().string());
    if (id == self) continue;
    const ThreadState state = ReadThreadState(id);
    if (!state.asleep) return std::nullopt;
    others[id] = state;
  }
  if (ec) return std::nullopt;
  return others;
}

}  // namespace

int CurrentThreadId() { return static_cast<int>(gettid()); }

bool IsThreadAsleep(int threadId) { return ReadThreadState(threadId).asleep; }

bool WaitUntilOtherThreadsIdle(std::chrono::milliseconds timeout) {
  // The same sleeping threads with the same switch counts in two looks: none of them ran in
  // between, so none was woken by something still in progress.
  std::optional<std::map<int, ThreadState>> before;
  return WaitFor(
      [&] {
        std::optional<std::map<int, ThreadState>> now = SleepingOthers();
        const bool idle = now && before && *now == *before;
        before = std::move(now);
        return idle;
      },
      timeout);
}

// EventLoop: one epoll loop that serves sockets: the process's shared loop runs on a thread of
// its own and serves the phone links and the discovery sockets; a loop driven by its caller has
// no thread and runs only while its owner waits in RunUntil (Loadmule: the thread that sends a
// block is the one that sleeps until its acknowledgement, so no wake-up crosses threads). Each
// socket is watched with a callback that the loop calls when the socket is ready; timers run on
// the loop as well. Work for the loop from other threads is posted to it; the loop never holds a
// lock while it is in a system call, and it sleeps in epoll_wait whenever nothing is ready.
//
// Threads: Shared, Post, RunAndWait and InLoop from any thread; Watch, Change, Unwatch,
// StartTimer and StopTimer, Defer on the loop's thread only (from a posted task or a callback);
// RunUntil on the thread that made a caller-driven loop.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

class EventLoop {
 public:
  using Task = std::function<void()>;
  // Told the epoll events the socket is ready for (EPOLLIN, EPOLLOUT, EPOLLERR, ...).
  using ReadyCallback = std::function<void(std::uint32_t events)>;
  using TimerId = std::uint64_t;

  // The process's loop, started on first use; it runs until the process ends. nullptr when the
  // system refused the loop its epoll instance or thread.
  static EventLoop* Shared();

  enum class Driven { kByOwnThread, kByCaller };

  // kByCaller: the thread that makes the loop is its thread, and the loop runs only inside
  // that thread's RunUntil.
  explicit EventLoop(Driven driven = Driven::kByOwnThread);
  // Ends the loop's thread; tasks still queued are dropped.
  ~EventLoop();
  EventLoop(const EventLoop&) = delete;
  EventLoop& operator=(const EventLoop&) = delete;

  // The loop has its epoll instance and its thread.
  bool Running() const { return running_; }
  // Runs task on the loop's thread, after every task posted before it. False when the loop
  // does not run (the task is dropped).
  bool Post(Task task);
  bool InLoop() const { return std::this_thread::get_id() == threadId_; }
  // Runs job on the loop's thread and returns once it has run (at once when called there).
  // When the loop does not run, job is dropped and this returns at once.
  void RunAndWait(const Task& job);
  // Caller-driven loop, its thread only: serves the loop until done() holds or timeoutMs have
  // passed (-1: no limit). done() is asked before the first round and after
  // each. True when it held.
  bool RunUntil(const std::function<bool()>& done, int timeoutMs);

  // Loop thread only. A socket is watched by one callback at a time; Unwatch before closing it.
  bool Watch(int fd, std::uint32_t events, ReadyCallback callback);
  bool Change(int fd, std::uint32_t events);
  void Unwatch(int fd);
  // Runs task on this round of the loop once every callback of the round has returned (to free
  // what a callback still runs in, say).
  void Defer(Task task) { deferred_.push_back(std::move(task)); }
  // Runs task once, ms milliseconds from now, unless stopped before.
  TimerId StartTimer(int ms, Task task);
  void StopTimer(TimerId id);

 private:
  using Clock = std::chrono::steady_clock;
  struct Watcher {
    int fd = -1;
    ReadyCallback callback;
  };

  void Run();
  // One round: waits at most maxWaitMs (-1: until something is ready or a timer is due) and
  // serves what is ready, the tasks, the due timers and the deferred tasks. False when the wait
  // itself failed.
  bool RunOnce(int maxWaitMs);
  void RunPostedTasks();
  void RunDueTimers();
  int MsToNextTimer() const;

  int epollFd_ = -1;
  int wakeFd_ = -1;  // eventfd: a task was posted
  const Driven driven_;
  std::atomic<bool> running_{false};
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::thread::id threadId_;

  std::mutex postedLock_;  // guards posted_ only
  std::vector<Task> posted_;
  std::atomic<bool> wakePending_{false};  // the eventfd has been written and not yet read

  // Loop thread only.
  std::uint64_t nextKey_ = 1;
  std::unordered_map<std::uint64_t, Watcher> watchers_;  // by the key epoll reports
  std::unordered_map<int, std::uint64_t> keyOfFd_;
  std::vector<Task> deferred_;
  TimerId nextTimer_ = 1;
  struct Timer {
    std::multimap<Clock::time_point, TimerId>::iterator deadline;
    Task task;
  };
  std::multimap<Clock::time_point, TimerId> deadlines_;
  std::unordered_map<TimerId, Timer> timers_;
};

// A single-threaded epoll loop with one-shot timers: every listener and session of every
// simulated phone is served from it, so hundreds of phones cost one thread and a few fds.
// Everything here runs on the thread that calls Run().
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <unordered_map>
#include <utility>

struct epoll_event;

namespace phonesim {

class EventLoop {
 public:
  using Clock = std::chrono::steady_clock;
  using FdHandler = std::function<void(std::uint32_t events)>;
  using TimerHandler = std::function<void()>;

  EventLoop();
  ~EventLoop();
  EventLoop(const EventLoop&) = delete;
  EventLoop& operator=(const EventLoop&) = delete;

  bool Ok() const { return epollFd_ >= 0; }

  // Calls `handler` with the epoll events whenever `fd` is ready; returns a watch id (0 on
  // failure). The fd stays owned by the caller, who unwatches it before closing it.
  std::uint64_t Watch(int fd, std::uint32_t events, FdHandler handler);
  bool Modify(std::uint64_t watch, std::uint32_t events);
  void Unwatch(std::uint64_t watch);

  // Calls `handler` once, `ms` from now; returns a timer id for Cancel.
  std::uint64_t After(int ms, TimerHandler handler);
  std::uint64_t At(Clock::time_point when, TimerHandler handler);
  void Cancel(std::uint64_t timer);

  // Runs until Stop(); false when epoll itself fails.
  bool Run();
  void Stop() { stopping_ = true; }

 private:
  struct Watched {
    int fd;
    std::uint32_t events;  // as epoll has them
    FdHandler handler;
  };
  using TimerKey = std::pair<Clock::time_point, std::uint64_t>;

  void RunDueTimers();
  int NextTimeoutMs() const;
  int Wait(::epoll_event* events, int capacity);

  int epollFd_ = -1;
  bool stopping_ = false;
  bool precise_ = true;  // epoll_pwait2 is there
  std::uint64_t nextId_ = 1;
  std::unordered_map<std::uint64_t, Watched> watches_;
  std::map<TimerKey, TimerHandler> timers_;
  std::unordered_map<std::uint64_t, Clock::time_point> timerDue_;
};

}  // namespace phonesim

// The epoll loop behind phonesim.
#include "event_loop.h"

#include <sys/epoll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <vector>

namespace phonesim {

EventLoop::EventLoop() : epollFd_(epoll_create1(EPOLL_CLOEXEC)) {}

EventLoop::~EventLoop() {
  if (epollFd_ >= 0) close(epollFd_);
}

std::uint64_t EventLoop::Watch(int fd, std::uint32_t events, FdHandler handler) {
  const std::uint64_t id = nextId_++;
  epoll_event ev{};
  ev.events = events;
  ev.data.u64 = id;
  if (epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &ev) != 0) return 0;
  watches_.emplace(id, Watched{fd, events, std::move(handler)});
  return id;
}

bool EventLoop::Modify(std::uint64_t watch, std::uint32_t events) {
  const auto it = watches_.find(watch);
  if (it == watches_.end()) return false;
  // Sessions ask for the same events after nearly every reply: a system call saved each time
  // counts when hundreds of phones are served at once.
  if (it->second.events == events) return true;
  it->second.events = events;
  epoll_event ev{};
  ev.events = events;
  ev.data.u64 = watch;
  return epoll_ctl(epollFd_, EPOLL_CTL_MOD, it->second.fd, &ev) == 0;
}

void EventLoop::Unwatch(std::uint64_t watch) {
  const auto it = watches_.find(watch);
  if (it == watches_.end()) return;
  epoll_ctl(epollFd_, EPOLL_CTL_DEL, it->second.fd, nullptr);
  watches_.erase(it);
}

std::uint64_t EventLoop::After(int ms, TimerHandler handler) {
  return At(Clock::now() + std::chrono::milliseconds(ms), std::move(handler));
}

std::uint64_t EventLoop::At(Clock::time_point when, TimerHandler handler) {
  const std::uint64_t id = nextId_++;
  timers_.emplace(TimerKey{when, id}, std::move(handler));
  timerDue_.emplace(id, when);
  return id;
}

void EventLoop::Cancel(std::uint64_t timer) {
  const auto it = timerDue_.find(timer);
  if (it == timerDue_.end()) return;
  timers_.erase(TimerKey{it->second, timer});
  timerDue_.erase(it);
}

int EventLoop::NextTimeoutMs() const {
  if (timers_.empty()) return -1;
  const auto wait = timers_.begin()->first.first - Clock::now();
  if (wait <= Clock::duration::zero()) return 0;
  // Round up, so a timer never fires early and the loop does not spin before it is due.
  return static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(wait + std::chrono::microseconds(999))
          .count());
}

// The wait until the next timer, to the nanosecond: with hundreds of sessions the loop wakes at
// any moment, and a wait rounded up to whole milliseconds would make each slow reply up to a
// millisecond late.
int EventLoop::Wait(::epoll_event* events, int capacity) {
  if (precise_) {
    timespec timeout{};
    timespec* wait = nullptr;
    if (!timers_.empty()) {
      const auto left =
          std::max(Clock::duration::zero(), timers_.begin()->first.first - Clock::now());
      const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
      timeout.tv_sec = static_cast<time_t>(ns / 1000000000);
      timeout.tv_nsec = static_cast<long>(ns % 1000000000);
      wait = &timeout;
    }
    const int n = epoll_pwait2(epollFd_, events, capacity, wait, nullptr);
    if (n >= 0 || errno != ENOSYS) return n;
    precise_ = false;  // an older kernel: whole milliseconds
  }
  return epoll_wait(epollFd_, events, capacity, NextTimeoutMs());
}

void EventLoop::RunDueTimers() {
  const auto now = Clock::now();
  while (!timers_.empty() && !stopping_) {
    const auto first = timers_.begin();
    if (first->first.first > now) break;
    TimerHandler handler = std::move(first->second);
    timerDue_.erase(first->first.second);
    timers_.erase(first);
    handler();
  }
}

bool EventLoop::Run() {
  std::vector<epoll_event> events(256);
  while (!stopping_) {
    const int n = Wait(events.data(), static_cast<int>(events.size()));
    if (n < 0 && errno != EINTR) return false;
    for (int i = 0; i < n && !stopping_; ++i) {
      // A handler may unwatch others (or itself): look each one up afresh and call a copy. The
      // key is copied out first: epoll_event is packed, so its field is not aligned for a
      // reference.
      const std::uint64_t key = events[static_cast<std::size_t>(i)].data.u64;
      const auto it = watches_.find(key);
      if (it == watches_.end()) continue;
      FdHandler handler = it->second.handler;
      handler(events[static_cast<std::size_t>(i)].events);
    }
    RunDueTimers();
  }
  return true;
}

}  // namespace phonesim

// The epoll loop behind phonesim.
#include "event_loop.h"

#include <sys/epoll.h>
#include <unistd.h>

#include <cerrno>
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
  watches_.emplace(id, Watched{fd, std::move(handler)});
  return id;
}

bool EventLoop::Modify(std::uint64_t watch, std::uint32_t events) {
  const auto it = watches_.find(watch);
  if (it == watches_.end()) return false;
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
    const int n =
        epoll_wait(epollFd_, events.data(), static_cast<int>(events.size()), NextTimeoutMs());
    if (n < 0 && errno != EINTR) return false;
    for (int i = 0; i < n && !stopping_; ++i) {
      // A handler may unwatch others (or itself): look each one up afresh and call a copy.
      const auto it = watches_.find(events[static_cast<std::size_t>(i)].data.u64);
      if (it == watches_.end()) continue;
      FdHandler handler = it->second.handler;
      handler(events[static_cast<std::size_t>(i)].events);
    }
    RunDueTimers();
  }
  return true;
}

}  // namespace phonesim

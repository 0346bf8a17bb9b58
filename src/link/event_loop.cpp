#include "link/event_loop.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>

#include "platform/debug_out.h"
#include "platform/event.h"

namespace {
constexpr std::uint64_t kWakeKey = 0;
constexpr int kMaxEventsPerWait = 256;
}  // namespace

EventLoop* EventLoop::Shared() {
  // Never destroyed: links may still be open while the process ends.
  static EventLoop* loop = new EventLoop;
  return loop->Running() ? loop : nullptr;
}

EventLoop::EventLoop(Driven driven) : driven_(driven) {
  epollFd_ = epoll_create1(EPOLL_CLOEXEC);
  wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (epollFd_ < 0 || wakeFd_ < 0) {
    DebugOut("The event loop could not be created\n");
    return;
  }
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.u64 = kWakeKey;
  if (epoll_ctl(epollFd_, EPOLL_CTL_ADD, wakeFd_, &ev) != 0) return;
  if (driven_ == Driven::kByCaller) {
    threadId_ = std::this_thread::get_id();
    running_ = true;
    return;
  }
  try {
    thread_ = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
    DebugOut("The event loop's thread could not be started\n");
    return;
  }
  threadId_ = thread_.get_id();
  running_ = true;
}

EventLoop::~EventLoop() {
  if (thread_.joinable()) {
    stop_ = true;
    const std::uint64_t one = 1;
    if (write(wakeFd_, &one, sizeof one) < 0) {
      // The counter is full, so the loop is awake anyway.
    }
    thread_.join();
  }
  if (wakeFd_ >= 0) close(wakeFd_);
  if (epollFd_ >= 0) close(epollFd_);
}

void EventLoop::RunAndWait(const Task& job) {
  if (InLoop()) {
    job();
    return;
  }
  Event done(Event::kManualReset);
  if (!Post([&] {
        job();
        done.Set();
      }))
    return;
  done.Wait();
}

bool EventLoop::Post(Task task) {
  if (!running_) return false;
  {
    std::lock_guard lock(postedLock_);
    posted_.push_back(std::move(task));
  }
  // One wake-up serves every task posted until the loop reads it.
  if (!wakePending_.exchange(true)) {
    const std::uint64_t one = 1;
    if (write(wakeFd_, &one, sizeof one) < 0) {
      // EAGAIN only: the counter is full, so the loop is woken anyway.
    }
  }
  return true;
}

bool EventLoop::Watch(int fd, std::uint32_t events, ReadyCallback callback) {
  const std::uint64_t key = nextKey_++;
  epoll_event ev{};
  ev.events = events;
  ev.data.u64 = key;
  if (epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &ev) != 0) return false;
  watchers_[key] = Watcher{fd, std::move(callback)};
  keyOfFd_[fd] = key;
  return true;
}

bool EventLoop::Change(int fd, std::uint32_t events) {
  auto it = keyOfFd_.find(fd);
  if (it == keyOfFd_.end()) return false;
  epoll_event ev{};
  ev.events = events;
  ev.data.u64 = it->second;
  return epoll_ctl(epollFd_, EPOLL_CTL_MOD, fd, &ev) == 0;
}

void EventLoop::Unwatch(int fd) {
  auto it = keyOfFd_.find(fd);
  if (it == keyOfFd_.end()) return;
  epoll_ctl(epollFd_, EPOLL_CTL_DEL, fd, nullptr);
  // Events already reported for this key in the current round find no watcher and are skipped.
  watchers_.erase(it->second);
  keyOfFd_.erase(it);
}

EventLoop::TimerId EventLoop::StartTimer(int ms, Task task) {
  const TimerId id = nextTimer_++;
  auto deadline = deadlines_.emplace(Clock::now() + std::chrono::milliseconds(ms), id);
  timers_.emplace(id, Timer{deadline, std::move(task)});
  return id;
}

void EventLoop::StopTimer(TimerId id) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return;
  deadlines_.erase(it->second.deadline);
  timers_.erase(it);
}

int EventLoop::MsToNextTimer() const {
  if (deadlines_.empty()) return -1;
  const auto left = deadlines_.begin()->first - Clock::now();
  if (left <= Clock::duration::zero()) return 0;
  // Rounded up, so that a timer never fires a little early.
  return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

void EventLoop::RunPostedTasks() {
  std::vector<Task> tasks;
  {
    std::lock_guard lock(postedLock_);
    tasks.swap(posted_);
  }
  for (Task& task : tasks) task();
}

void EventLoop::RunDueTimers() {
  const auto now = Clock::now();
  while (!deadlines_.empty() && deadlines_.begin()->first <= now) {
    const TimerId id = deadlines_.begin()->second;
    deadlines_.erase(deadlines_.begin());
    auto it = timers_.find(id);
    if (it == timers_.end()) continue;
    Task task = std::move(it->second.task);
    timers_.erase(it);
    task();
  }
}

bool EventLoop::RunUntil(const std::function<bool()>& done, int timeoutMs) {
  if (driven_ != Driven::kByCaller || !InLoop() || !running_) return done();
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  while (!done()) {
    int waitMs = -1;
    if (timeoutMs >= 0) {
      const auto left = deadline - Clock::now();
      if (left <= Clock::duration::zero()) return false;
      // Rounded up, so that the wait never ends a little early.
      waitMs = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
    }
    if (!RunOnce(waitMs)) return done();
  }
  return true;
}

bool EventLoop::RunOnce(int maxWaitMs) {
  epoll_event events[kMaxEventsPerWait];
  int waitMs = deferred_.empty() ? MsToNextTimer() : 0;
  if (maxWaitMs >= 0 && (waitMs < 0 || waitMs > maxWaitMs)) waitMs = maxWaitMs;
  const int n = epoll_wait(epollFd_, events, kMaxEventsPerWait, waitMs);
  if (n < 0 && errno != EINTR) {
    DebugOut("epoll_wait failed\n");
    return false;
  }
  // Tasks first: a task posted before a socket became ready (a capture switched on before
  // the request that its reply answers was sent) must be served before that socket is.
  bool woken = wakePending_.load();
  for (int i = 0; i < n && !woken; ++i) woken = events[i].data.u64 == kWakeKey;
  if (woken) {
    std::uint64_t count = 0;
    if (read(wakeFd_, &count, sizeof count) < 0) {
      // EAGAIN: nothing written yet by the poster that is about to write.
    }
    // Cleared before the tasks are taken: a task posted from now on writes again.
    wakePending_ = false;
    RunPostedTasks();
  }
  for (int i = 0; i < n; ++i) {
    const std::uint64_t key = events[i].data.u64;
    if (key == kWakeKey) continue;
    auto it = watchers_.find(key);
    if (it == watchers_.end()) continue;
    // A copy: the callback may unwatch its own socket.
    ReadyCallback callback = it->second.callback;
    callback(events[i].events);
  }
  RunDueTimers();
  while (!deferred_.empty()) {
    std::vector<Task> tasks;
    tasks.swap(deferred_);
    for (Task& task : tasks) task();
  }
  return true;
}

void EventLoop::Run() {
  while (!stop_ && RunOnce(-1)) {
  }
  running_ = false;
}

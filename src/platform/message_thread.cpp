#include "platform/message_thread.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/message_target.h"
#include "platform/spin_wait.h"

namespace {
thread_local MessageThread* tCurrent = nullptr;
}

MessageThread::MessageThread() = default;

MessageThread::~MessageThread() {
  Quit();
  if (thread_.IsCurrent())
    thread_.Detach();  // the thread is ending itself (an object that deletes itself)
  else
    thread_.Join();
  std::deque<Message> dropped;
  {
    std::lock_guard lock(mutex_);
    ended_ = true;
    dropped.swap(queue_);
  }
  dropped.clear();  // frees the buffers the messages carry, releases waiting senders
  if (wakeFd_ >= 0) close(wakeFd_);
}

void MessageThread::OnThreadMessage(UINT msg, Handler handler) {
  handlers_[msg] = std::move(handler);
}

bool MessageThread::Start(std::function<void()> body) {
  if (thread_.Joinable() || wakeFd_ >= 0) return false;
  wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wakeFd_ < 0) return false;
  // The new thread waits for this lock until thread_ holds it: a body that ends by deleting
  // the object that holds this MessageThread must not overtake the assignment.
  std::lock_guard lock(mutex_);
  return thread_.Start([this, body = std::move(body)] {
    { std::lock_guard gate(mutex_); }
    tCurrent = this;
    body();
    tCurrent = nullptr;
  });
}

bool MessageThread::StartLoop() {
  return Start([this] { Run(); });
}

void MessageThread::Quit() {
  std::lock_guard lock(mutex_);
  quit_ = true;
  pending_.store(true, std::memory_order_release);
  WakeLocked();
}

bool MessageThread::PostThreadMessage(UINT msg, WPARAM wParam, LPARAM lParam, OwnedParam owned) {
  return Enqueue(Message(0, msg, wParam, lParam, std::move(owned)));
}

bool MessageThread::Enqueue(Message&& message) {
  std::lock_guard lock(mutex_);
  if (ended_) return false;
  queue_.push_back(std::move(message));
  pending_.store(true, std::memory_order_release);
  WakeLocked();
  return true;
}

// Only a loop that is asleep in poll needs the descriptor written; a busy loop finds the
// message when it next looks at the queue.
void MessageThread::WakeLocked() {
  if (!sleeping_ || wakeFd_ < 0) return;
  sleeping_ = false;
  const std::uint64_t one = 1;
  ssize_t n = write(wakeFd_, &one, sizeof one);
  (void)n;  // a full counter still wakes the loop
}

int MessageThread::AsyncSelect(int fd, short events, ReadyCallback ready) {
  std::lock_guard lock(mutex_);
  if (ended_) return 0;
  int id = nextWatchId_++;
  watches_.push_back(Watch{id, fd, events, std::move(ready)});
  return id;
}

void MessageThread::CancelAsyncSelect(int id) {
  std::lock_guard lock(mutex_);
  std::erase_if(watches_, [id](const Watch& w) { return w.id == id; });
}

MessageThread* MessageThread::Current() { return tCurrent; }

bool MessageThread::IsCurrent() const { return tCurrent == this; }

void MessageThread::Dispatch(Message& message) {
  if (message.target != 0) {
    DeliverToTarget(message);
    return;
  }
  auto it = handlers_.find(message.msg);
  LRESULT result = it == handlers_.end() ? 0 : it->second(message.wParam, message.lParam);
  if (message.reply) message.reply->result = result;
}

void MessageThread::Run() {
  std::vector<pollfd> fds;
  std::vector<int> ids;
  bool spun = false;
  for (;;) {
    std::unique_lock lock(mutex_);
    if (quit_) break;
    if (!queue_.empty()) {
      Message message = std::move(queue_.front());
      queue_.pop_front();
      if (queue_.empty()) pending_.store(false, std::memory_order_relaxed);
      lock.unlock();
      spun = false;
      Dispatch(message);
      continue;  // message (and any buffer it carries) is freed here
    }
    fds.assign(1, pollfd{wakeFd_, POLLIN, 0});
    ids.assign(1, 0);
    for (const Watch& w : watches_) {
      fds.push_back(pollfd{w.fd, w.events, 0});
      ids.push_back(w.id);
    }
    if (!spun && spin_.count() > 0) {
      lock.unlock();
      spun = true;
      SpinUntil(
          [&] {
            return pending_.load(std::memory_order_acquire) ||
                   (fds.size() > 1 && poll(fds.data() + 1, fds.size() - 1, 0) > 0);
          },
          spin_);
      continue;
    }
    spun = false;
    sleeping_ = true;
    lock.unlock();
    int n = poll(fds.data(), fds.size(), -1);
    lock.lock();
    sleeping_ = false;
    lock.unlock();
    if (n < 0 && errno != EINTR) break;
    if (fds[0].revents) {
      std::uint64_t count;
      ssize_t r = read(wakeFd_, &count, sizeof count);
      (void)r;
    }
    if (n > 0) ServeWatches(fds, ids);
  }
  std::lock_guard lock(mutex_);
  ended_ = true;
}

void MessageThread::ServeWatches(const std::vector<pollfd>& fds, const std::vector<int>& ids) {
  for (std::size_t i = 1; i < fds.size(); ++i) {
    if (!fds[i].revents) continue;
    ReadyCallback ready;
    {
      // A watch cancelled by an earlier callback of this round is not served.
      std::lock_guard lock(mutex_);
      auto it = std::find_if(watches_.begin(), watches_.end(),
                             [&](const Watch& w) { return w.id == ids[i]; });
      if (it == watches_.end()) continue;
      ready = std::move(it->ready);
      watches_.erase(it);
    }
    ready(fds[i].revents);
  }
}

#include "platform/wait_events.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/spin_wait.h"

PollEvent::PollEvent(Kind kind) : kind_(kind), fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

PollEvent::~PollEvent() {
  if (fd_ >= 0) close(fd_);
}

void PollEvent::Set() {
  const std::uint64_t one = 1;
  ssize_t n = write(fd_, &one, sizeof one);
  (void)n;  // only fails when the counter is full, and then the event is signalled anyway
}

void PollEvent::Reset() {
  std::uint64_t count;
  ssize_t n = read(fd_, &count, sizeof count);
  (void)n;  // fails with EAGAIN when not signalled, which is the wanted state
}

std::size_t WaitList::AddEvent(PollEvent* event) {
  fds_.push_back(pollfd{event->Fd(), POLLIN, 0});
  entries_.push_back(event);
  return entries_.size() - 1;
}

std::size_t WaitList::AddFd(int fd, short events) {
  fds_.push_back(pollfd{fd, events, 0});
  entries_.push_back(nullptr);
  return entries_.size() - 1;
}

void WaitList::SetEvents(std::size_t index, short events) {
  // poll ignores a negative descriptor, which is how an entry polled for nothing stays quiet
  // even for POLLHUP and POLLERR.
  pollfd& p = fds_[index];
  p.events = events;
  if (events == 0 && p.fd >= 0) p.fd = ~p.fd;
  if (events != 0 && p.fd < 0) p.fd = ~p.fd;
}

void WaitList::Clear() {
  fds_.clear();
  entries_.clear();
}

int WaitList::Wait(int timeoutMs, short* revents) {
  bool spin = spin_.count() > 0 && timeoutMs != 0;
  if (spin) {
    SpinUntil([this] { return poll(fds_.data(), fds_.size(), 0) != 0; }, spin_);
  }
  for (;;) {
    int n = poll(fds_.data(), fds_.size(), timeoutMs < 0 ? -1 : timeoutMs);
    if (n < 0) {
      if (errno == EINTR) continue;
      return kWaitFailed;
    }
    if (n == 0) return kWaitTimeout;
    for (std::size_t i = 0; i < fds_.size(); ++i) {
      if (!fds_[i].revents) continue;
      if (revents) *revents = fds_[i].revents;
      if (entries_[i] && entries_[i]->GetKind() == PollEvent::kAutoReset) entries_[i]->Reset();
      return static_cast<int>(i);
    }
  }
}

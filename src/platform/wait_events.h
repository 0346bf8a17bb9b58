// PollEvent and WaitList: the stand-ins for event objects that a thread waits on together with
// a socket. A PollEvent is an eventfd (auto or manual reset); a WaitList polls its entries and
// reports the first signalled one in list order, so that earlier entries are always served
// before later ones when several are ready at once.
//
// Threads: PollEvent::Set and Reset from any thread; a WaitList is used by one thread.
#pragma once
#include <poll.h>

#include <chrono>
#include <cstddef>
#include <vector>

class PollEvent {
 public:
  enum Kind { kAutoReset, kManualReset };

  explicit PollEvent(Kind kind);
  ~PollEvent();
  PollEvent(const PollEvent&) = delete;
  PollEvent& operator=(const PollEvent&) = delete;

  bool Valid() const { return fd_ >= 0; }  // false when no eventfd could be made
  int Fd() const { return fd_; }
  Kind GetKind() const { return kind_; }
  void Set();
  void Reset();

 private:
  const Kind kind_;
  int fd_;
};

class WaitList {
 public:
  static constexpr int kWaitFailed = -1;
  static constexpr int kWaitTimeout = -2;

  // Appends an entry; returns its index.
  std::size_t AddEvent(PollEvent* event);
  std::size_t AddFd(int fd, short events);
  // Changes what a descriptor entry is polled for (0: nothing, the entry then never reports).
  void SetEvents(std::size_t index, short events);
  void Clear();
  // Makes Wait look without sleeping for up to this long first (0, the default: no spinning).
  void SetSpin(std::chrono::nanoseconds spin) { spin_ = spin; }
  std::size_t Size() const { return entries_.size(); }

  // Waits until an entry is signalled or timeoutMs pass (negative: no limit). Returns the index
  // of the first signalled entry in list order, with the poll result in *revents; a reported
  // auto-reset event is reset by the wait. kWaitFailed when poll fails.
  int Wait(int timeoutMs, short* revents = nullptr);

 private:
  std::vector<pollfd> fds_;
  std::vector<PollEvent*> entries_;  // nullptr for a descriptor entry
  std::chrono::nanoseconds spin_{0};
};

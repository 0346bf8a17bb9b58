// PhoneDiscovery: the Phone List's discovery as an object. It runs on the process's event loop:
// the listener on UDP port 1030 hands each reply to it there, it decodes the reply, keeps the
// rows (one per IP address, in arrival order) and streams what changed as DiscoveryEvents;
// SendProbe and Refresh run on the loop too, so the rows and the events stay in one order. The
// front end drains the events in one place (the window on its UI thread, the CLI on its main
// thread).
//
// Threads: Start, Refresh, Stop, the destructor from the front end's thread; TakeEvents,
// WaitForEvent, Rows from any thread.
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "discovery/phone_reply.h"
#include "discovery/phone_rows.h"

class CUdpSocket;
class EventLoop;

struct DiscoveryEvent {
  // kListFull: a phone replied that the full list had no room for (once until the next clear).
  enum class Kind { kListCleared, kPhoneListed, kListFull };
  Kind kind = Kind::kPhoneListed;
  int index = -1;  // kPhoneListed: the row's place in the list
  PhoneRow row;
  std::chrono::steady_clock::time_point at;  // when the row was listed
};

class PhoneDiscovery {
 public:
  PhoneDiscovery();
  ~PhoneDiscovery();
  PhoneDiscovery(const PhoneDiscovery&) = delete;
  PhoneDiscovery& operator=(const PhoneDiscovery&) = delete;

  // Called on the event loop after each event is queued, when the queue was empty
  // before: the window asks its UI thread to drain. Set before Start.
  void SetWake(std::function<void()> wake) { wake_ = std::move(wake); }

  // A phone answers a probe within a second; anyone on the LAN may send a "reply" at any
  // time. Replies count only from a probe until this long after it; later ones are dropped
  // until the next probe. Any thread, any time: a new wait applies to the probe already out.
  static constexpr std::chrono::milliseconds kDefaultAnswerWait{10000};
  void SetAnswerWait(std::chrono::milliseconds wait) {
    std::lock_guard lock(mutex_);
    answerWait_ = wait;
  }
  std::chrono::milliseconds AnswerWait() const {
    std::lock_guard lock(mutex_);
    return answerWait_;
  }

  // Enters the listener on localAddress (network order; nothing: the default choice) and sends
  // the first probe. Returns once both are done. False when there is no event loop.
  bool Start(std::optional<std::uint32_t> localAddress = std::nullopt);
  // Deletes every row, then probes again. With a new local address, the listener is moved to
  // it first. Returns once the probe has gone.
  void Refresh(std::optional<std::uint32_t> localAddress = std::nullopt);
  // Leaves the listener; nothing more is listed.
  void Stop();

  std::vector<DiscoveryEvent> TakeEvents();
  // Waits up to timeoutMs for an event; true when one is there.
  bool WaitForEvent(int timeoutMs);
  std::vector<PhoneRow> Rows() const;
  // More phones replied than a list holds (kMaxPhoneRows); PhoneListFullNote() says so.
  bool ListFull() const;
  // Well-formed replies dropped because no probe waited for them (before the first probe or
  // after the answer wait).
  std::size_t LateReplies() const;
  // The address the listener is bound to and the probe leaves from (network order).
  std::uint32_t LocalAddress() const { return localAddress_; }
  // When the last probe was handed to its socket.
  std::chrono::steady_clock::time_point ProbeSentAt() const;

 private:
  // On the event loop.
  void EnterListener(std::optional<std::uint32_t> localAddress);
  void SendProbe();
  void OnPhoneReply(std::uint32_t sender, const std::uint8_t* data, std::size_t len);
  void Push(DiscoveryEvent event);

  EventLoop* loop_ = nullptr;  // set while started
  std::unique_ptr<CUdpSocket> listener_;
  std::atomic<std::uint32_t> localAddress_{0};

  mutable std::mutex mutex_;  // the rows, the events, the probe time
  std::condition_variable changed_;
  PhoneRows rows_;
  std::deque<DiscoveryEvent> events_;
  std::chrono::steady_clock::time_point probeSentAt_;
  std::size_t lateReplies_ = 0;
  std::chrono::milliseconds answerWait_ = kDefaultAnswerWait;
  std::function<void()> wake_;
};

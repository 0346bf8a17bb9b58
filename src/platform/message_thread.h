// MessageThread: a thread with a message queue, the stand-in for a user-interface thread with a
// thread message map. Messages are {target, msg, wParam, lParam} in first-in first-out order;
// thread messages (target 0) go to the handlers bound by message number with OnThreadMessage,
// messages for a MessageTarget go to that target's handlers. The loop can also watch file
// descriptors for readiness (AsyncSelect), which stands in for a window's asynchronous socket
// selection: the callback runs on this thread, inside the loop.
//
// Threads: OnThreadMessage before Start; Start, PostThreadMessage and Quit from any thread;
// Run, AsyncSelect and CancelAsyncSelect on the thread itself (or after its loop has ended).
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/event.h"
#include "platform/pooled_thread.h"
#include "platform/win_types.h"

using LRESULT = std::intptr_t;
// Addresses a MessageTarget; 0 addresses no target (a thread message).
using TargetHandle = std::uint64_t;

// A buffer whose ownership travels with a posted message: lParam points at it, and it is
// freed after the handler returns, or when the message is dropped unhandled.
using OwnedParam = std::unique_ptr<void, void (*)(void*)>;

template <typename T>
OwnedParam MakeOwnedParam(std::unique_ptr<T> p) {
  return OwnedParam(p.release(), [](void* q) { delete static_cast<T*>(q); });
}
inline OwnedParam NoOwnedParam() {
  return OwnedParam(nullptr, [](void*) {});
}

// The sender's side of a SendMessage to another thread: done is signalled once the message
// has been handled (result set) or dropped (result 0).
struct SendReply {
  Event done{Event::kManualReset};
  LRESULT result = 0;
};

struct Message {
  TargetHandle target = 0;
  UINT msg = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  OwnedParam owned = NoOwnedParam();
  std::shared_ptr<SendReply> reply;  // set by SendMessage across threads

  Message() = default;
  Message(TargetHandle t, UINT m, WPARAM w, LPARAM l, OwnedParam o = NoOwnedParam())
      : target(t), msg(m), wParam(w), lParam(l), owned(std::move(o)) {}
  Message(Message&&) = default;
  Message& operator=(Message&&) = default;
  // A message that is destroyed, handled or not, releases a waiting sender.
  ~Message() {
    if (reply) reply->done.Set();
  }
};

class MessageThread {
 public:
  using Handler = std::function<LRESULT(WPARAM, LPARAM)>;
  using ReadyCallback = std::function<void(short revents)>;

  MessageThread();
  // Asks the loop to end and waits for the thread; on the thread itself it only detaches.
  // Messages still queued are dropped and their buffers freed.
  ~MessageThread();
  MessageThread(const MessageThread&) = delete;
  MessageThread& operator=(const MessageThread&) = delete;

  void OnThreadMessage(UINT msg, Handler handler);
  // Makes the loop stay awake this long for the next message before it sleeps (0, the default:
  // sleep at once). Before Start.
  void SetSpin(std::chrono::nanoseconds spin) { spin_ = spin; }

  // Starts the thread running body, which normally calls Run(). False when no thread could be
  // started or the queue's wake-up descriptor could not be made.
  bool Start(std::function<void()> body);
  // Start with the plain message loop as the body.
  bool StartLoop();

  // The message loop: dispatches until Quit. On the thread only.
  void Run();
  // Ends the loop after the message being dispatched. Any thread.
  void Quit();

  // Queues a thread message. False when the loop has already ended (the message is dropped
  // and its buffer freed). Any thread.
  bool PostThreadMessage(UINT msg, WPARAM wParam, LPARAM lParam, OwnedParam owned = NoOwnedParam());
  // Queues any message; used by MessageTarget. Any thread.
  bool Enqueue(Message&& message);

  // Calls ready once on this thread when poll reports any of events (or an error) on fd.
  // Returns an id for CancelAsyncSelect, or 0 when the loop is not accepting work.
  int AsyncSelect(int fd, short events, ReadyCallback ready);
  void CancelAsyncSelect(int id);

  // The MessageThread whose loop runs on the calling thread, or nullptr.
  static MessageThread* Current();
  bool IsCurrent() const;

 private:
  struct Watch {
    int id;
    int fd;
    short events;
    ReadyCallback ready;
  };
  void Dispatch(Message& message);
  void WakeLocked();
  void ServeWatches(const std::vector<struct pollfd>& fds, const std::vector<int>& ids);

  std::unordered_map<UINT, Handler> handlers_;
  std::mutex mutex_;
  std::deque<Message> queue_;
  std::vector<Watch> watches_;
  int nextWatchId_ = 1;
  bool sleeping_ = false;
  std::chrono::nanoseconds spin_{0};
  std::atomic<bool> pending_{false};  // something was queued or Quit was called: stop spinning
  bool quit_ = false;
  bool ended_ = false;
  int wakeFd_ = -1;  // eventfd that a post writes while the loop sleeps in poll
  PooledThread thread_;
};

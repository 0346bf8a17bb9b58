// MessageTarget: the stand-in for a (hidden) window. It is bound to the MessageThread that
// creates it and addressed by a handle that is never reused, so a message posted to a target
// that has gone is dropped (and the buffer it carries freed) instead of reaching a stranger.
//
// Threads: OnMessage before Create; Create, Destroy and the destructor on the bound thread (or
// after its loop has ended); PostMessage and SendMessage from any thread.
#pragma once
#include <unordered_map>

#include "platform/message_thread.h"

class MessageTarget {
 public:
  using Handler = MessageThread::Handler;

  MessageTarget() = default;
  virtual ~MessageTarget();
  MessageTarget(const MessageTarget&) = delete;
  MessageTarget& operator=(const MessageTarget&) = delete;

  void OnMessage(UINT msg, Handler handler);

  // Binds the target to thread (the calling thread's MessageThread by default) and gives it a
  // handle. False when there is no such thread or the target already exists.
  bool Create(MessageThread* thread = MessageThread::Current());
  // Unbinds the target: later messages to its handle are dropped. A second call does nothing.
  void Destroy();

  TargetHandle Handle() const { return handle_; }
  MessageThread* Thread() const { return thread_; }

  // Runs the handler bound to msg; 0 when none is bound.
  LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam);

 private:
  std::unordered_map<UINT, Handler> handlers_;
  TargetHandle handle_ = 0;
  MessageThread* thread_ = nullptr;
};

// Queues a message for the target; false (message dropped, buffer freed) when it is gone.
bool PostMessage(TargetHandle target, UINT msg, WPARAM wParam, LPARAM lParam,
                 OwnedParam owned = NoOwnedParam());

// Posts lParam's buffer along with the message: lParam is the buffer's address.
template <typename T>
bool PostMessage(TargetHandle target, UINT msg, WPARAM wParam, std::unique_ptr<T> buffer) {
  LPARAM lParam = reinterpret_cast<LPARAM>(buffer.get());
  return PostMessage(target, msg, wParam, lParam, MakeOwnedParam(std::move(buffer)));
}

// Runs the target's handler and returns its result: directly on the target's own thread,
// otherwise through its queue while the caller waits. 0 when the target is gone or its
// thread drops the message.
LRESULT SendMessage(TargetHandle target, UINT msg, WPARAM wParam, LPARAM lParam);

// Called by MessageThread to deliver a message addressed to a target; drops it when the
// target has gone.
void DeliverToTarget(Message& message);

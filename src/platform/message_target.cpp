#include "platform/message_target.h"

#include <mutex>

namespace {

// Every live target by handle. Posting holds this lock while it queues, so a target (and the
// thread it is bound to, which outlives it) cannot go away half-way through a post.
struct Registry {
  std::mutex mutex;
  std::unordered_map<TargetHandle, MessageTarget*> targets;
  TargetHandle next = 1;
};

Registry& Targets() {
  static Registry registry;
  return registry;
}

}  // namespace

MessageTarget::~MessageTarget() { Destroy(); }

void MessageTarget::OnMessage(UINT msg, Handler handler) { handlers_[msg] = std::move(handler); }

bool MessageTarget::Create(MessageThread* thread) {
  if (!thread || handle_ != 0) return false;
  Registry& reg = Targets();
  std::lock_guard lock(reg.mutex);
  thread_ = thread;
  handle_ = reg.next++;
  reg.targets[handle_] = this;
  return true;
}

void MessageTarget::Destroy() {
  if (handle_ == 0) return;
  Registry& reg = Targets();
  std::lock_guard lock(reg.mutex);
  reg.targets.erase(handle_);
  handle_ = 0;
  thread_ = nullptr;
}

LRESULT MessageTarget::Handle(UINT msg, WPARAM wParam, LPARAM lParam) {
  auto it = handlers_.find(msg);
  return it == handlers_.end() ? 0 : it->second(wParam, lParam);
}

bool PostMessage(TargetHandle target, UINT msg, WPARAM wParam, LPARAM lParam, OwnedParam owned) {
  Message message(target, msg, wParam, lParam, std::move(owned));
  Registry& reg = Targets();
  std::lock_guard lock(reg.mutex);
  auto it = reg.targets.find(target);
  if (it == reg.targets.end()) return false;  // message (and its buffer) freed on return
  return it->second->Thread()->Enqueue(std::move(message));
}

LRESULT SendMessage(TargetHandle target, UINT msg, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<SendReply> reply;
  {
    Registry& reg = Targets();
    std::unique_lock lock(reg.mutex);
    auto it = reg.targets.find(target);
    if (it == reg.targets.end()) return 0;
    MessageTarget* t = it->second;
    if (t->Thread()->IsCurrent()) {
      // Same thread: the target can only be destroyed by this thread, so it stays valid.
      lock.unlock();
      return t->Handle(msg, wParam, lParam);
    }
    reply = std::make_shared<SendReply>();
    Message message(target, msg, wParam, lParam);
    message.reply = reply;
    if (!t->Thread()->Enqueue(std::move(message))) return 0;
  }
  reply->done.Wait();
  return reply->result;
}

void DeliverToTarget(Message& message) {
  MessageTarget* target = nullptr;
  {
    Registry& reg = Targets();
    std::lock_guard lock(reg.mutex);
    auto it = reg.targets.find(message.target);
    if (it != reg.targets.end()) target = it->second;
  }
  // Targets are destroyed only on their own thread, which is this one, so the pointer holds.
  if (!target) return;
  LRESULT result = target->Handle(message.msg, message.wParam, message.lParam);
  if (message.reply) message.reply->result = result;
}

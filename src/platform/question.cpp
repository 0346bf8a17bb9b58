/*
 * Carries one answer from whoever gives it to those who wait. AnswerSlot and PendingAnswer share a
 * State through a shared_ptr, so either side may be destroyed first. The answer goes from empty to
 * set once, under the state's mutex, and is not changed after that.
 */
#include "platform/question.h"

#include <condition_variable>
#include <mutex>

struct PendingAnswer::State {
  mutable std::mutex mutex;
  mutable std::condition_variable answered;
  std::optional<MessageAnswer> answer;
  AnsweredBy by = AnsweredBy::kUser;
};

std::vector<MessageAnswer> Question::Answers() const {
  if (style == MessageStyle::kQuestion) return {MessageAnswer::kYes, MessageAnswer::kNo};
  return {MessageAnswer::kOk};
}

MessageAnswer Question::Dismissed() const {
  return style == MessageStyle::kQuestion ? MessageAnswer::kNo : MessageAnswer::kOk;
}

std::string DefaultBoxText(const Question& question) {
  if (!question.AboutPhone() || !question.severalAtOnce) return question.text;
  return question.text + "\n\nPhone " + question.phone;
}

PendingAnswer PendingAnswer::Given(MessageAnswer answer, AnsweredBy by) {
  AnswerSlot slot;
  // The slot ends with this call; the returned PendingAnswer keeps the state alive.
  slot.Give(answer, by);
  return slot.Pending();
}

bool PendingAnswer::Ready() const {
  std::lock_guard lock(state_->mutex);
  return state_->answer.has_value();
}

MessageAnswer PendingAnswer::Wait() const {
  std::unique_lock lock(state_->mutex);
  state_->answered.wait(lock, [this] { return state_->answer.has_value(); });
  return *state_->answer;
}

std::optional<MessageAnswer> PendingAnswer::WaitFor(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(state_->mutex);
  state_->answered.wait_for(lock, timeout, [this] { return state_->answer.has_value(); });
  // Still empty after a timeout; read under the lock, so an answer that arrived just at the
  // deadline is returned.
  return state_->answer;
}

AnsweredBy PendingAnswer::By() const {
  std::lock_guard lock(state_->mutex);
  // Reads kUser, the initial value, while no answer is there.
  return state_->by;
}

AnswerSlot::AnswerSlot() : state_(std::make_shared<PendingAnswer::State>()) {}

bool AnswerSlot::Give(MessageAnswer answer, AnsweredBy by) const {
  {
    std::lock_guard lock(state_->mutex);
    // Test and set share one lock, so of two givers at once exactly one gets true.
    if (state_->answer) return false;
    state_->answer = answer;
    state_->by = by;
  }
  // Wakes all, because copies of the PendingAnswer may wait on the same state; the mutex is
  // already free for them.
  state_->answered.notify_all();
  return true;
}

bool AnswerSlot::Answered() const {
  std::lock_guard lock(state_->mutex);
  return state_->answer.has_value();
}

/*
 * Answers message boxes and choosers from queues and records each call, with one mutex over script
 * and records. A box passes through Answer in a fixed order: record, wake waiters, run the action,
 * wait while held, take the answer. The condition variable serves both WaitForMessages and held
 * boxes, so it is signalled with notify_all.
 */
#include "support/scripted_ui_host.h"

#include <utility>

PendingAnswer ScriptedUiHost::Ask(Question question) {
  return PendingAnswer::Given(Answer(DefaultBoxText(question), question.style), AnsweredBy::kUser);
}

MessageAnswer ScriptedUiHost::Answer(const std::string& text, MessageStyle style) {
  const ShownMessage shown{text, style, std::this_thread::get_id()};
  std::function<void(const ShownMessage&)> action;
  {
    std::lock_guard lock(mutex_);
    messages_.push_back(shown);
    // Copied so that it can run after the lock is gone; the mutex is not recursive, and an action
    // may call QueueAnswer, Hold or Messages.
    action = onMessage_;
  }
  changed_.notify_all();
  if (action) action(shown);
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !hold_; });
  // The queue is read only after the action and any hold, so an answer queued while the box shows
  // still counts for this box.
  if (!answers_.empty()) {
    const MessageAnswer answer = answers_.front();
    answers_.pop_front();
    return answer;
  }
  return style == MessageStyle::kQuestion ? MessageAnswer::kYes : MessageAnswer::kOk;
}

std::optional<std::string> ScriptedUiHost::ChooseOpenFile(const std::string& initialPath,
                                                          const std::string& filter,
                                                          const std::string& defaultExtension) {
  std::lock_guard lock(mutex_);
  chooserCalls_.push_back({initialPath, filter, defaultExtension});
  if (files_.empty()) return std::nullopt;
  // The entry itself may be empty: a queued cancellation returns the same as an empty queue but
  // uses up one entry.
  std::optional<std::string> file = std::move(files_.front());
  files_.pop_front();
  return file;
}

std::optional<std::string> ScriptedUiHost::ChooseFolder(const std::string& initialFolder) {
  return ChooseOpenFile(initialFolder, "folder", "");
}

void ScriptedUiHost::QueueAnswer(MessageAnswer answer) {
  std::lock_guard lock(mutex_);
  answers_.push_back(answer);
}

void ScriptedUiHost::QueueFile(std::optional<std::string> path) {
  std::lock_guard lock(mutex_);
  files_.push_back(std::move(path));
}

void ScriptedUiHost::OnMessage(std::function<void(const ShownMessage&)> action) {
  std::lock_guard lock(mutex_);
  onMessage_ = std::move(action);
}

void ScriptedUiHost::Hold() {
  std::lock_guard lock(mutex_);
  hold_ = true;
}

void ScriptedUiHost::Release() {
  {
    std::lock_guard lock(mutex_);
    hold_ = false;
  }
  changed_.notify_all();
}

std::vector<ShownMessage> ScriptedUiHost::Messages() const {
  std::lock_guard lock(mutex_);
  return messages_;
}

std::vector<std::string> ScriptedUiHost::Texts() const {
  std::vector<std::string> texts;
  // Messages takes the lock and returns a copy, so this method must not lock the mutex itself.
  for (const ShownMessage& m : Messages()) texts.push_back(m.text);
  return texts;
}

bool ScriptedUiHost::WaitForMessages(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  // Counts the boxes recorded since the last Clear, not from the time of this call.
  return changed_.wait_for(lock, timeout, [&] { return messages_.size() >= count; });
}

std::vector<ChooserCall> ScriptedUiHost::ChooserCalls() const {
  std::lock_guard lock(mutex_);
  return chooserCalls_;
}

void ScriptedUiHost::Clear() {
  std::lock_guard lock(mutex_);
  messages_.clear();
  chooserCalls_.clear();
}

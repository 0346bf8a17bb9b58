// A UiHost for tests: the file dialog answers from a script, message boxes are recorded
// (and may be held open until the test lets them go), command states are tracked from the
// states of a window that has just opened, and a journal keeps the order of boxes and
// command changes. Any thread.
#pragma once
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui_host.h"

class ScriptedUiHost : public UiHost {
 public:
  struct Message {
    std::string text;
    MessageStyle style;
    std::thread::id thread;
  };
  struct Dialog {
    std::string initialPath, filter, defaultExtension;
  };

  ScriptedUiHost() {
    enabled_[cmd::kUpdateSetting] = false;
    enabled_[cmd::kUpdateFirmware] = false;
  }

  MessageAnswer ShowMessage(const std::string& text, MessageStyle style) override {
    std::unique_lock lock(mutex_);
    messages_.push_back({text, style, std::this_thread::get_id()});
    journal_ += journal_.empty() ? "box" : " box";
    changed_.notify_all();
    changed_.wait(lock, [this] { return !holdMessages_; });
    return MessageAnswer::kOk;
  }
  void EnableCommand(int command, bool enable) override {
    std::lock_guard lock(mutex_);
    enabled_[command] = enable;
    if (!journal_.empty()) journal_ += ' ';
    journal_ += enable ? '+' : '-';
    journal_ += CommandName(command);
  }
  std::optional<std::string> ChooseOpenFile(const std::string& initialPath,
                                            const std::string& filter,
                                            const std::string& defaultExtension) override {
    std::lock_guard lock(mutex_);
    dialogs_.push_back({initialPath, filter, defaultExtension});
    std::optional<std::string> answer;
    answer.swap(nextFile_);
    return answer;
  }

  void ChooseNext(const std::string& path) {
    std::lock_guard lock(mutex_);
    nextFile_ = path;
  }
  bool IsEnabled(int command) const {
    std::lock_guard lock(mutex_);
    auto it = enabled_.find(command);
    return it == enabled_.end() || it->second;
  }
  std::vector<Message> Messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const auto& m : Messages()) texts.push_back(m.text);
    return texts;
  }
  std::vector<Dialog> Dialogs() const {
    std::lock_guard lock(mutex_);
    return dialogs_;
  }
  // Boxes and command changes in the order they came, e.g. "-Open box +Open": "box" for a
  // message box, "+" or "-" and the command for enabling or graying it.
  std::string Journal() const {
    std::lock_guard lock(mutex_);
    return journal_;
  }
  // While held, a message box stays open (its caller blocks) until Release.
  void Hold() {
    std::lock_guard lock(mutex_);
    holdMessages_ = true;
  }
  void Release() {
    std::lock_guard lock(mutex_);
    holdMessages_ = false;
    changed_.notify_all();
  }
  // Waits until count boxes have been shown.
  void WaitForMessages(std::size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return messages_.size() >= count; });
  }

 private:
  static std::string CommandName(int command) {
    switch (command) {
      case cmd::kOpen:
        return "Open";
      case cmd::kUpdateSetting:
        return "Setting";
      case cmd::kUpdateFirmware:
        return "Firmware";
      default:
        return std::to_string(command);
    }
  }

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::map<int, bool> enabled_;
  std::optional<std::string> nextFile_;
  std::vector<Message> messages_;
  std::vector<Dialog> dialogs_;
  std::string journal_;
  bool holdMessages_ = false;
};

// A UiHost for the push tests: records every message box and command change, answers every
// box at once with OK, and hands out a scripted file choice. Any thread.
#pragma once
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui_host.h"

class ScriptedUiHost : public UiHost {
 public:
  MessageAnswer ShowMessage(const std::string& text, MessageStyle style) override {
    std::lock_guard<std::mutex> lock(mutex_);
    messages_.emplace_back(text, style);
    return MessageAnswer::kOk;
  }
  void EnableCommand(int command, bool enable) override {
    std::lock_guard<std::mutex> lock(mutex_);
    enabled_[command] = enable;
    changes_.emplace_back(command, enable);
  }
  std::optional<std::string> ChooseOpenFile(const std::string& initialPath, const std::string&,
                                            const std::string&) override {
    std::lock_guard<std::mutex> lock(mutex_);
    lastInitialPath_ = initialPath;
    return choice_;
  }

  void SetChoice(std::optional<std::string> choice) { choice_ = std::move(choice); }
  std::string LastInitialPath() const { return lastInitialPath_; }
  std::vector<std::pair<std::string, MessageStyle>> Messages() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return messages_;
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const auto& m : Messages()) texts.push_back(m.first);
    return texts;
  }
  std::vector<std::pair<int, bool>> Changes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return changes_;
  }
  // The command's last state; nothing when it was never changed.
  std::optional<bool> Enabled(int command) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = enabled_.find(command);
    if (it == enabled_.end()) return std::nullopt;
    return it->second;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<std::string, MessageStyle>> messages_;
  std::map<int, bool> enabled_;
  std::vector<std::pair<int, bool>> changes_;
  std::optional<std::string> choice_;
  std::string lastInitialPath_;
};

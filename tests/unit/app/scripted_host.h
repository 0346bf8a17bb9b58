// A UiHost for the command tests: records every message and command state, answers OK.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui_host.h"

// messages and styles grow together, one entry each per ShowMessage(), so an index names the same
// message in both.
class ScriptedHost : public UiHost {
 public:
  MessageAnswer ShowMessage(const std::string& text, MessageStyle style) override {
    messages.push_back(text);
    styles.push_back(style);
    return MessageAnswer::kOk;
  }
  // Only the last state of each command is kept; one that was never set has no entry.
  void EnableCommand(int command, bool enable) override { enabled[command] = enable; }
  std::optional<std::string> ChooseOpenFile(const std::string&, const std::string&,
                                            const std::string&) override {
    // Acts as a user who chooses no file.
    return std::nullopt;
  }

  std::vector<std::string> messages;
  std::vector<MessageStyle> styles;
  std::map<int, bool> enabled;
};

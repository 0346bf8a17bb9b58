// The message boxes of Loadmule without a display: each text goes to stderr as one line, and
// the box counts as answered with OK. Main thread.
#pragma once
#include "platform/ui_host.h"

class StderrUiHost : public UiHost {
 public:
  MessageAnswer ShowMessage(const std::string& text, MessageStyle style) override;
  void EnableCommand(int, bool) override {}
  std::optional<std::string> ChooseOpenFile(const std::string&, const std::string&,
                                            const std::string&) override {
    return std::nullopt;
  }
};

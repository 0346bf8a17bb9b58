// The message boxes of Loadmule without a display: each text goes to stderr as one line, and
// the box counts as answered with OK. Main thread.
#pragma once
#include "platform/ui_host.h"

class StderrUiHost : public MessageOnlyUiHost {
 public:
  MessageAnswer ShowMessage(const std::string& text, MessageStyle style) override;
};

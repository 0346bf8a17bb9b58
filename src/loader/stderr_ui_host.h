// The message boxes of Loadmule without a display: each text goes to stderr as one line, and
// the box is answered at once as if closed (OK, or No for a question). Main thread.
#pragma once
#include "platform/ui_host.h"

class StderrUiHost : public UiHost {
 public:
  PendingAnswer Ask(Question question) override;
};

// The UiHost of the fuzzers: every box is answered at once (a question with Yes).
#pragma once
#include <string>

#include "platform/ui_host.h"

class AnsweringUiHost : public UiHost {
 public:
  PendingAnswer Ask(Question question) override {
    return PendingAnswer::Given(
        question.style == MessageStyle::kQuestion ? MessageAnswer::kYes : MessageAnswer::kOk,
        AnsweredBy::kRule);
  }
};

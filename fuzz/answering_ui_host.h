// The UiHost of the fuzzers: every box is answered at once (a question with Yes), and the
// chooser always picks the one file under test.
#pragma once
#include <optional>
#include <string>

#include "platform/ui_host.h"

class AnsweringUiHost : public UiHost {
 public:
  explicit AnsweringUiHost(std::string file) : file_(std::move(file)) {}
  PendingAnswer Ask(Question question) override {
    return PendingAnswer::Given(
        question.style == MessageStyle::kQuestion ? MessageAnswer::kYes : MessageAnswer::kOk,
        AnsweredBy::kRule);
  }
  std::optional<std::string> ChooseOpenFile(const std::string&, const std::string&,
                                            const std::string&) override {
    return file_;
  }

 private:
  std::string file_;
};

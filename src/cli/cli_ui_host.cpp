// The terminal's stand-in for the main window; see cli_ui_host.h.
#include "cli/cli_ui_host.h"

#include <cstdio>

#include "platform/text_encoding.h"

PendingAnswer CliUiHost::Ask(Question question) {
  const std::string text =
      question.AboutPhone() ? question.phone + ": " + question.text : question.text;
  // Held over the whole write, so boxes asked from several threads don't mix with each other or
  // with the status line.
  std::lock_guard lock(mutex_);
  WriteErr(MessageToUtf8(text) + "\n");
  return PendingAnswer::Given(
      question.style == MessageStyle::kQuestion ? MessageAnswer::kYes : MessageAnswer::kOk,
      AnsweredBy::kRule);
}

void CliUiHost::PrintOut(const std::string& text) {
  std::lock_guard lock(mutex_);
  ClearStatusLine();
  // Flushed before the status line is drawn again, because stdout and stderr may share one
  // terminal and the text has to appear first.
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
  DrawStatusLine();
}

void CliUiHost::SetStatusLine(const std::string& text) {
  std::lock_guard lock(mutex_);
  // Clearing comes before the assignment: it looks at the old text to know whether anything is on
  // the screen.
  ClearStatusLine();
  statusLine_ = text;
  DrawStatusLine();
}

void CliUiHost::WriteErr(const std::string& text) {
  ClearStatusLine();
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
  DrawStatusLine();
}

// Erases only the screen and keeps statusLine_, which is what lets DrawStatusLine put the same
// text back.
void CliUiHost::ClearStatusLine() {
  if (statusLine_.empty()) return;
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
}

void CliUiHost::DrawStatusLine() {
  if (statusLine_.empty()) return;
  std::fputs(("\r" + statusLine_).c_str(), stderr);
  std::fflush(stderr);
}

/*
 * Replaces wx's assertion box with a line of text: LogWxAssertions registers LogAssertion, which
 * formats through AssertLogText and then returns, so the program continues past the failed check.
 */
#include "ui/assert_log.h"

#include <wx/debug.h>

#include <cstdio>

#include "platform/debug_out.h"

namespace {
void LogAssertion(const wxString& file, int line, const wxString& function,
                  const wxString& condition, const wxString& message) {
  const std::string text = AssertLogText(file, line, function, condition, message).utf8_string();
  DebugOut(text);
  // The text already ends in a newline, since fputs adds none.
  std::fputs(text.c_str(), stderr);
}
}  // namespace

wxString AssertLogText(const wxString& file, int line, const wxString& function,
                       const wxString& condition, const wxString& message) {
  return wxString::Format("Telvira: wx assertion \"%s\" failed in %s (%s:%d): %s\n", condition,
                          function, file, line, message);
}

void LogWxAssertions() { wxSetAssertHandler(LogAssertion); }

/*
 * Prints a question's text and immediately returns its dismissal answer.
 */
#include "loader/stderr_ui_host.h"

#include <cstdio>

PendingAnswer StderrUiHost::Ask(Question question) {
  std::fprintf(stderr, "%s\n", DefaultBoxText(question).c_str());
  return PendingAnswer::Given(question.Dismissed(), AnsweredBy::kRule);
}

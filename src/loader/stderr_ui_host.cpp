#include "loader/stderr_ui_host.h"

#include <cstdio>

MessageAnswer StderrUiHost::ShowMessage(const std::string& text, MessageStyle style) {
  std::fprintf(stderr, "%s\n", text.c_str());
  return style == MessageStyle::kQuestion ? MessageAnswer::kNo : MessageAnswer::kOk;
}

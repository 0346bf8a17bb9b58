/*
 * Splits a time into local calendar fields, then formats them.
 */
#include "platform/time_format.h"

std::string FormatLocalTime(const char* format, std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char buffer[256];
  // Past 255 bytes strftime returns 0, so the result is empty.
  std::size_t n = std::strftime(buffer, sizeof buffer, format, &local);
  return std::string(buffer, n);
}

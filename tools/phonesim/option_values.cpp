/*
 * Turns option text into range-checked numbers and comma-separated items.
 */
#include "option_values.h"

#include <cerrno>
#include <cstdlib>

namespace phonesim {

bool ParseNumber(const std::string& text, long long low, long long high, long long& value) {
  if (text.empty() || text[0] == '-' || text[0] == '+') return false;
  errno = 0;
  char* end = nullptr;
  const long long n = std::strtoll(text.c_str(), &end, 10);
  // An overflowing number sets errno, and "12x" leaves end on the x; value is written only on
  // success.
  if (errno != 0 || *end != '\0' || n < low || n > high) return false;
  value = n;
  return true;
}

std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> items;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    // For the last item the count is huge, and substr stops at the text's end.
    items.push_back(text.substr(start, comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return items;
}

}  // namespace phonesim

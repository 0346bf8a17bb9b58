// Stateless tests of item texts; see validators.h.
#include "config/validators.h"

#include <climits>

namespace {
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// The white space that the C library skips before a number.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Scans a dotted text: 7 to 15 characters, numbers below 256 separated by "." or "*", the
// end of the text counting as one more character that ends the last number. With
// anyTail the text is done once four numbers are counted and the rest is not examined (the
// NTP server address); otherwise it must end right after the fourth number.
bool ScanDottedQuad(std::string_view text, bool anyTail, std::array<int, 4>* numbers) {
  if (text.size() < 7 || text.size() > 15) return false;
  std::array<int, 4> found{};
  int n = 0, k = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && IsDigit(text[i])) {
      n = n * 10 + (text[i] - '0');
      if (n >= 256) return false;
      continue;
    }
    found[static_cast<std::size_t>(k++)] = n;
    n = 0;
    // Fewer than four numbers would leave the missing ones undetermined: not a quad; and a
    // fifth number is never allowed.
    if (k == 4 && (anyTail || i == text.size())) {
      if (numbers) *numbers = found;
      return true;
    }
    if (k == 4 || i == text.size() || (text[i] != '.' && text[i] != '*')) return false;
  }
  return false;
}

}  // namespace

long long DecimalValue(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Accumulate as a negative number so that LLONG_MIN fits; clamp on overflow.
  long long value = 0;
  bool overflow = false;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    int d = text[i] - '0';
    if (!overflow && value < (LLONG_MIN + d) / 10) overflow = true;
    if (!overflow) value = value * 10 - d;
  }
  if (overflow) return negative ? LLONG_MIN : LLONG_MAX;
  if (negative) return value;
  return value == LLONG_MIN ? LLONG_MAX : -value;
}

std::string UpperCopy(std::string_view text) {
  std::string copy(text);
  for (char& c : copy)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return copy;
}

bool UpperStartsWith(std::string_view text, std::string_view upper) {
  if (text.size() < upper.size()) return false;
  for (std::size_t i = 0; i < upper.size(); ++i) {
    const char c = text[i];
    if ((c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c) != upper[i]) return false;
  }
  return true;
}

bool UpperEquals(std::string_view text, std::string_view upper) {
  return text.size() == upper.size() && UpperStartsWith(text, upper);
}

bool UpperEquals(std::string_view text, const char* upper) {
  for (const char c : text) {
    if (*upper == '\0' || (c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c) != *upper)
      return false;
    ++upper;
  }
  return *upper == '\0';
}

bool CheckMaxLength(std::string_view text, int max) {
  return max >= 0 && text.size() <= static_cast<std::size_t>(max);
}

bool CheckDigits(std::string_view text, int max) {
  if (text.empty()) return false;
  if (max != -1 && !CheckMaxLength(text, max)) return false;
  for (char c : text)
    if (!IsDigit(c)) return false;
  return true;
}

bool CheckAtMost(std::string_view text, long long max) { return DecimalValue(text) <= max; }

bool CheckRange(std::string_view text, long long lo, long long hi) {
  long long value = DecimalValue(text);
  return value >= lo && value <= hi;
}

bool CheckPortNumber(long long number) { return number >= 1 && number <= 65535; }

bool ParseDottedQuad(std::string_view text, std::array<int, 4>* numbers) {
  return ScanDottedQuad(text, false, numbers);
}

bool CheckHostAddress(std::string_view text) {
  std::array<int, 4> q{};
  if (!ParseDottedQuad(text, &q)) return false;
  return q[0] != 127 && q[0] < 224 && !(q[0] == 0 && q[1] == 0);
}

bool CheckSubnetMask(std::string_view text) {
  std::array<int, 4> q{};
  if (!ParseDottedQuad(text, &q)) return false;
  for (int part : q) {
    switch (part) {
      case 0:
      case 128:
      case 192:
      case 224:
      case 240:
      case 248:
      case 252:
      case 254:
      case 255:
        break;
      default:
        return false;
    }
  }
  if (q[0] == 0) return false;
  if (q[0] < 255 && q[1] != 0) return false;
  if (q[1] < 255 && q[2] != 0) return false;
  if (q[2] < 255 && q[3] != 0) return false;
  return q[3] != 255;
}

bool CheckDottedQuad(std::string_view text, std::array<int, 4>* numbers) {
  return ScanDottedQuad(text, true, numbers);
}

// Stateless tests of item texts, shared by the load checks and the block encoder.
// They keep no state and may be called from any thread.
#pragma once
#include <array>
#include <string>
#include <string_view>

// The decimal value as the C library's text-to-integer conversion reads it: leading white
// space, an optional sign, then digits up to the first other character; no digits give 0.
// Values beyond the range of long long are clamped.
long long DecimalValue(std::string_view text);
// An upper-case copy: a-z become A-Z, every other byte stays.
std::string UpperCopy(std::string_view text);
// Whether text's upper-case copy equals upper (which is upper case), without making the copy.
bool UpperEquals(std::string_view text, std::string_view upper);
// The same for a keyword of the item table, without measuring it first.
bool UpperEquals(std::string_view text, const char* upper);
// The same for the start of text.
bool UpperStartsWith(std::string_view text, std::string_view upper);

bool CheckMaxLength(std::string_view text, int max);
bool CheckDigits(std::string_view text, int max);  // max -1: no length limit
bool CheckAtMost(std::string_view text, long long max);
bool CheckRange(std::string_view text, long long lo, long long hi);
bool CheckPortNumber(long long number);

// A dotted quad: 7 to 15 characters, "." or "*" separators, empty numbers count 0, leading
// zeros are decimal, each number below 256, exactly four numbers. On success the numbers
// are stored in numbers (when given), first number first.
bool ParseDottedQuad(std::string_view text, std::array<int, 4>* numbers = nullptr);
bool CheckHostAddress(std::string_view text);
bool CheckSubnetMask(std::string_view text);
// The NTP server address check: only the first four numbers are examined; on success they
// are stored in numbers (when given).
bool CheckDottedQuad(std::string_view text, std::array<int, 4>* numbers = nullptr);

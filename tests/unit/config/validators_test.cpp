// The item validators, case by case.
#include "config/validators.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// The reading skips leading blanks, takes one sign, and stops at the first character that is no
// digit: "5060a" gives 5060, and "- 1" gives 0 because a space follows the sign. Text without a
// number also gives 0, so a caller cannot tell "abc" from "0". Values too large for the type stop
// at its limits instead of wrapping.
TEST(Validators, DecimalValueReadsLikeTheCLibrary) {
  struct Case {
    const char* text;
    long long value;
  } cases[] = {
      {"5060", 5060},
      {"5060a", 5060},
      {" \t42", 42},
      {"+7", 7},
      {"-12", -12},
      {"", 0},
      {"abc", 0},
      {"0033", 33},
      {"- 1", 0},
      {"1 2", 1},
      {"99999999999999999999", LLONG_MAX},
      {"-99999999999999999999", LLONG_MIN},
      {"-9223372036854775808", LLONG_MIN},
  };
  for (const Case& c : cases) EXPECT_EQ(DecimalValue(c.text), c.value) << c.text;
}

TEST(Validators, LengthDigitsAndRanges) {
  EXPECT_TRUE(CheckMaxLength("12345", 5));
  EXPECT_FALSE(CheckMaxLength("123456", 5));
  struct Digits {
    const char* text;
    // The largest number of digits, not the largest value: "0255" fails at 3 because it has four.
    // With -1 the length is free, so eleven digits pass, yet an empty text still fails.
    int max;
    bool ok;
  } digits[] = {{"255", 3, true},          {"0255", 3, false}, {"", 3, false},
                {"", -1, false},           {"1a", -1, false},  {"12 ", 3, false},
                {"00000000033", -1, true}, {"-1", 3, false}};
  for (const Digits& c : digits) EXPECT_EQ(CheckDigits(c.text, c.max), c.ok) << c.text;
  EXPECT_TRUE(CheckAtMost("255", 255));
  EXPECT_FALSE(CheckAtMost("256", 255));
  EXPECT_TRUE(CheckRange("3", 3, 33));
  // Ranges compare the value and not the text, so "033" counts as 33 and both ends belong to the
  // range.
  EXPECT_TRUE(CheckRange("033", 3, 33));
  EXPECT_FALSE(CheckRange("34", 3, 33));
  EXPECT_FALSE(CheckRange("2", 3, 33));
  EXPECT_TRUE(CheckPortNumber(1));
  EXPECT_TRUE(CheckPortNumber(65535));
  EXPECT_FALSE(CheckPortNumber(0));
  EXPECT_FALSE(CheckPortNumber(65536));
  // Only a-z change. The byte 0xE9 must come through as it is, since in CP932 text it can be half
  // of a character.
  EXPECT_EQ(UpperCopy("Pass Through g.711u \xe9"), "PASS THROUGH G.711U \xe9");
}

// A "*" separates like a ".", and an empty part counts as 0, so "192.168..1" is 192.168.0.1. There
// must be exactly four numbers of at most 255 and nothing after them, not even a space, and 16
// characters are too many even when the numbers are good.
TEST(Validators, DottedQuads) {
  struct Case {
    const char* text;
    bool ok;
    std::array<int, 4> numbers;
  } cases[] = {
      {"192.168.1.1", true, {192, 168, 1, 1}},
      {"192*168*1*1", true, {192, 168, 1, 1}},
      {"192.168..1", true, {192, 168, 0, 1}},
      {"192.168.001.001", true, {192, 168, 1, 1}},
      {"0.0.0.0", true, {0, 0, 0, 0}},
      {"...1...", false, {}},  // seven numbers
      {"1.2.3.4.5", false, {}},
      {"1.2.3.4.", false, {}},
      {"192.168.1.256", false, {}},
      {"1.2.3", false, {}},        // too short
      {"12.34.56", false, {}},     // three numbers only
      {"100.200.250", false, {}},  // three numbers only
      {"1234567.8", false, {}},    // two numbers only, the first too big anyway
      {"192.168.1.1 ", false, {}},
      {"192.168.1.x", false, {}},
      {"1922.168.1.1", false, {}},
      {"0000000000001.1", false, {}},
      {"1.2.3.0000000004", false, {}},  // 16 characters
  };
  for (const Case& c : cases) {
    // Filled with -1, which no address can hold, so a 0 in the result must have been written by
    // the parser.
    std::array<int, 4> numbers{-1, -1, -1, -1};
    EXPECT_EQ(ParseDottedQuad(c.text, &numbers), c.ok) << c.text;
    // The numbers are compared for accepted texts only; what a refused text leaves in the array is
    // not fixed here.
    if (c.ok) {
      EXPECT_EQ(numbers, c.numbers) << c.text;
    }
  }
}

TEST(Validators, HostAddressesAndMasks) {
  struct Case {
    const char* text;
    bool host;
    bool mask;
  } cases[] = {
      {"192.168.1.1", true, false},      {"127.0.0.1", false, false},
      {"224.0.0.1", false, false},       {"223.255.255.255", true, false},
      {"0.0.1.1", false, false},         {"0.1.0.0", true, false},
      {"255.255.255.0", false, true},    {"255.255.255.254", false, true},
      {"255.255.255.255", false, false}, {"255.0.255.0", false, false},
      {"0.0.0.0", false, false},         {"255.255.255.1", false, false},
      {"128.0.0.0", true, true},         {"255.255.248.0", false, true},
      {"255.254.0.0", false, true},      {"255.255.0.128", false, false},
      {"1.2.3", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckHostAddress(c.text), c.host) << c.text;
    EXPECT_EQ(CheckSubnetMask(c.text), c.mask) << c.text;
  }
}

// Looser than ParseDottedQuad, which refuses "1.2.3.4.5"; here whatever follows the fourth number
// is ignored. The length still counts: "1.2.3.4.5.6.7.8" has 15 characters and passes, one more
// digit makes 16 and fails.
TEST(Validators, NtpServerAddressLooksAtFourNumbersOnly) {
  struct Case {
    const char* text;
    bool ok;
  } cases[] = {
      {"1.2.3.4", true},
      {"1.2.3.4.5", true},
      {"1.2.3.4x", true},
      {"10*0*0*1", true},
      {"1.2.3", false},
      {"1.2.3.", false},
      {"ntp.example", false},
      {"1.2.3.256", false},
      {"1.2.x.4", false},
      {"1.2.3.4.5.6.7.8", true},
      {"1.2.3.4.5.6.7.89", false},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckDottedQuad(c.text), c.ok) << c.text;
}

}  // namespace

// Comparing as if upper-cased: only a-z change, the whole text counts (a zero byte too), and
// both forms of the upper-case text agree.
TEST(UpperEquals, MatchesTheUpperCaseCopyOnly) {
  struct Case {
    // A std::string, so that a text can hold a zero byte: "ENA" with a zero after it is four
    // characters long and must not equal "ENA".
    std::string text;
    const char* upper;
    bool equal;
  };
  const Case cases[] = {
      {"enable", "ENABLE", true},
      {"EnAbLe", "ENABLE", true},
      {"ENABLE", "ENABLE", true},
      {"ENABL", "ENABLE", false},
      {"ENABLEX", "ENABLE", false},
      {"", "ENABLE", false},
      {"", "", true},
      {"x", "", false},
      {std::string("ENA\0", 4), "ENA", false},
      {"\xe9", "\xc9", false},
      {"tone3", "TONE3", true},
      {"null ", "NULL", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(UpperEquals(c.text, c.upper), c.equal);
    EXPECT_EQ(UpperEquals(c.text, std::string_view(c.upper)), c.equal);
    // UpperCopy is the yardstick: the direct comparison must give the same answer as making the
    // copy and comparing that.
    EXPECT_EQ(UpperCopy(c.text) == c.upper, c.equal);
  }
  EXPECT_TRUE(UpperStartsWith("tone12", "TONE"));
  // A text shorter than the prefix must be refused, not matched as far as it goes.
  EXPECT_FALSE(UpperStartsWith("ton", "TONE"));
  EXPECT_FALSE(UpperStartsWith("t0ne1", "TONE"));
}

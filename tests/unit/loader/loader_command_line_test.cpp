// The loader's command line as Telvira builds it and as Loadmule reads it back.
#include "loader/loader_command_line.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

// The order of the fields is the contract between the two programs, since the values carry no
// names; a change here has to be made in the parser too.
TEST(LoaderCommandLine, BuiltLineIsTheSixFieldsSeparatedBySingleTabs) {
  EXPECT_EQ(BuildLoaderCommandLine("192.168.1.101", 7, "/srv/fw images/orvo 2.bin", 5, 3),
            "TvLoadmule\t192.168.1.101\t7\t/srv/fw images/orvo 2.bin\t5\t3");
  EXPECT_EQ(std::string(kLauncherToken).size(), 10u);
}

// Takes the edge values 0 for the item and 19 of 20 for the slot. The address is in host order:
// 192, 168, 1, 101 are C0, A8, 01, 65.
TEST(LoaderCommandLine, BuiltLineReadsBackAsItsValues) {
  const LoaderCommandLine c =
      ParseLoaderCommandLine(BuildLoaderCommandLine("192.168.1.101", 0, "/a b/c  d.bin", 20, 19));
  EXPECT_EQ(c.token, kLauncherToken);
  EXPECT_EQ(c.addressText, "192.168.1.101");
  EXPECT_EQ(c.address, 0xC0A80165u);
  EXPECT_EQ(c.item, 0);
  EXPECT_EQ(c.firmwarePath, "/a b/c  d.bin") << "blanks are not separators";
  EXPECT_EQ(c.loaderCount, 20);
  EXPECT_EQ(c.slot, 19);
}

// A run of tabs counts as one separator, so an empty field cannot be passed: it would vanish and
// the later ones would move up by one place. Blanks stay part of a field.
TEST(LoaderCommandLine, FieldsSplitAtRunsOfTabsAndSkipLeadingOnes) {
  struct Case {
    const char* line;
    std::vector<std::string> fields;
  };
  const Case cases[] = {
      {"", {}},
      {"\t\t", {}},
      {"a", {"a"}},
      {"a\tb", {"a", "b"}},
      {"a\t\t\tb", {"a", "b"}},
      {"\t\ta\tb\t", {"a", "b"}},
      {"a b\t c ", {"a b", " c "}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitLoaderFields(c.line), c.fields) << c.line;
}

// The double tab does not shift the address, which is still the second field. An empty line has no
// token either, so it cannot pass for a launched one.
TEST(LoaderCommandLine, MissingFieldsAreEmptyOrZero) {
  const LoaderCommandLine c = ParseLoaderCommandLine("TvLoadmule\t\t10.0.0.1");
  EXPECT_EQ(c.addressText, "10.0.0.1");
  EXPECT_EQ(c.item, 0);
  EXPECT_EQ(c.firmwarePath, "");
  EXPECT_EQ(c.loaderCount, 0);
  EXPECT_EQ(c.slot, 0);

  const LoaderCommandLine empty = ParseLoaderCommandLine("");
  EXPECT_EQ(empty.token, "");
  EXPECT_EQ(empty.address, kNoPhoneAddress);
}

// Both ways of passing the line must end in the same text; a single element that already holds
// tabs comes through unchanged.
TEST(LoaderCommandLine, ArgumentsSplitOverSeveralElementsAreJoinedWithTabs) {
  const std::vector<std::string> split{"TvLoadmule", "10.1.2.3", "4", "/x y.bin", "2", "1"};
  EXPECT_EQ(JoinLoaderArguments(split), BuildLoaderCommandLine("10.1.2.3", 4, "/x y.bin", 2, 1));
  EXPECT_EQ(JoinLoaderArguments({BuildLoaderCommandLine("10.1.2.3", 4, "/x y.bin", 2, 1)}),
            BuildLoaderCommandLine("10.1.2.3", 4, "/x y.bin", 2, 1));
  EXPECT_EQ(JoinLoaderArguments({}), "");
}

// Reading stops at the first character that is no digit, and values out of range stop at the
// limits of int. Cutting 99999999999 down to 32 bits would give 1215752191 instead of INT_MAX.
TEST(LoaderCommandLine, NumbersReadAsTheCLibraryReadsThem) {
  struct Case {
    const char* text;
    int value;
  };
  const Case cases[] = {
      {"12", 12},
      {"  7", 7},
      {"+5", 5},
      {"-3", -3},
      {"4x", 4},
      {"x4", 0},
      {"", 0},
      {"-", 0},
      {"99999999999", INT_MAX},
      {"-99999999999", INT_MIN},
  };
  for (const Case& c : cases) EXPECT_EQ(LoaderFieldNumber(c.text), c.value) << c.text;
}

// A star separates like a dot, and exactly four numbers of at most 255 are needed. "010" is 10
// (0x0A), where octal would give 8; "10..1.2" reads as 10, 0, 1, 2.
TEST(LoaderCommandLine, AddressTextFollowsTheDottedQuadRules) {
  struct Case {
    const char* text;
    std::uint32_t address;
  };
  const Case cases[] = {
      {"192.168.1.101", 0xC0A80165u},
      {"192.168.001.010", 0xC0A8010Au},  // leading zeros are decimal, never octal
      {"192*168*1*1", 0xC0A80101u},
      {"10..1.2", 0x0A000102u},  // an empty number counts 0
      {"1.2.3", kNoPhoneAddress},
      {"1.2.3.4.5", kNoPhoneAddress},
      {"256.1.1.1", kNoPhoneAddress},
      {"phone-1.local", kNoPhoneAddress},
      {"0x7f.0.0.1", kNoPhoneAddress},
      {"", kNoPhoneAddress},
  };
  for (const Case& c : cases) EXPECT_EQ(PhoneAddressFromText(c.text), c.address) << c.text;
}

}  // namespace

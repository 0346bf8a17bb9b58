// The English and the Japanese help texts follow one outline: the same numbered parts, the
// same commands in the same order, and every button or option the Japanese text names by its
// English label is named in the English text too, in the same order.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/text_match.h"

namespace {

using Lines = std::vector<std::string>;

std::string ReadHelp(const std::string& language) {
  std::ifstream in(std::string(TELVIRA_SOURCE) + "/src/ui/help_text_" + language + ".txt");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The first group of every line that matches pattern, in order.
Lines Matches(const std::string& text, const std::string& pattern) {
  Lines found;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    if (const auto m = SearchFirst(line, pattern)) found.push_back((*m)[1]);
  return found;
}

bool IsSubsequence(const Lines& part, const Lines& whole) {
  std::size_t at = 0;
  for (const std::string& item : whole)
    if (at < part.size() && item == part[at]) ++at;
  return at == part.size();
}

TEST(HelpTexts, EnglishAndJapaneseShareTheOutline) {
  const std::string en = ReadHelp("en"), ja = ReadHelp("ja");
  ASSERT_FALSE(en.empty());
  ASSERT_FALSE(ja.empty());
  const std::string part(R"(^([0-9]+)\. )");
  const std::string command(R"(^((?:File|Tools) > [A-Za-z ]+)$)");
  const std::string label(R"(^  ([A-Za-z][A-Za-z ]*[A-Za-z])(?: / [a-z ]+)?:)");

  EXPECT_EQ(Matches(en, part), Matches(ja, part));
  EXPECT_EQ(Matches(en, command), Matches(ja, command));
  EXPECT_EQ(Matches(en, command).size(), 12u);
  const Lines jaLabels = Matches(ja, label), enLabels = Matches(en, label);
  EXPECT_TRUE(IsSubsequence(jaLabels, enLabels)) << "Japanese labels not all in English";
  EXPECT_GE(jaLabels.size(), 10u);
}

}  // namespace

// The Help window's language: the locale's, unless the user chose one there before.
#include "app/help_language.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "support/temp_dir.h"

namespace {

constexpr HelpLanguage kJa = HelpLanguage::kJapanese;
constexpr HelpLanguage kEn = HelpLanguage::kEnglish;

TEST(HelpLanguage, FollowsTheMessagesLocale) {
  struct Case {
    const char *language, *lcAll, *lcMessages, *lang;
    HelpLanguage expected;
  };
  const Case cases[] = {
      {nullptr, nullptr, nullptr, "ja_JP.UTF-8", kJa},
      {nullptr, nullptr, nullptr, "ja_JP.eucJP", kJa},
      {nullptr, nullptr, nullptr, "ja", kJa},
      {nullptr, nullptr, nullptr, "en_US.UTF-8", kEn},
      {nullptr, nullptr, nullptr, nullptr, kEn},
      {nullptr, nullptr, nullptr, "jv_ID.UTF-8", kEn},        // Javanese is not Japanese
      {nullptr, "en_GB.UTF-8", nullptr, "ja_JP.UTF-8", kEn},  // LC_ALL wins over LANG
      {nullptr, nullptr, "ja_JP.UTF-8", "en_US.UTF-8", kJa},  // so does LC_MESSAGES
      {nullptr, "", "", "ja_JP.UTF-8", kJa},                  // empty counts as unset
      {"ja:en", nullptr, nullptr, "en_US.UTF-8", kJa},        // LANGUAGE's first entry
      {"en:ja", nullptr, nullptr, "ja_JP.UTF-8", kEn},
      {"ja", nullptr, nullptr, "C", kEn},  // LANGUAGE is ignored in the C locale
  };
  for (const Case& c : cases)
    EXPECT_EQ(HelpLanguageForLocale(c.language, c.lcAll, c.lcMessages, c.lang), c.expected)
        << (c.language ? c.language : "-") << " " << (c.lcAll ? c.lcAll : "-") << " "
        << (c.lcMessages ? c.lcMessages : "-") << " " << (c.lang ? c.lang : "-");
}

TEST(HelpLanguage, TheUsersChoiceIsRememberedOverTheLocale) {
  TempDir hive;
  ::setenv("TELVIRA_HKCU", hive.path().c_str(), 1);
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"}) ::unsetenv(name);
  ::setenv("LANG", "ja_JP.UTF-8", 1);
  EXPECT_EQ(ChosenHelpLanguage(), kJa);
  RememberHelpLanguage(kEn);
  EXPECT_EQ(ChosenHelpLanguage(), kEn);
  ::setenv("LANG", "en_US.UTF-8", 1);
  RememberHelpLanguage(kJa);
  EXPECT_EQ(ChosenHelpLanguage(), kJa);
  ::unsetenv("LANG");
  ::unsetenv("TELVIRA_HKCU");
}

}  // namespace

/*
 * A remembered "ja" or "en" settles the language before the environment is looked at; other stored
 * text counts as no choice and leaves it to the locale.
 */
#include "app/help_language.h"

#include <cstdlib>
#include <string_view>

#include "platform/registry.h"

namespace {
constexpr const char* kHelpSection = "Help";
constexpr const char* kEntry = "Language";

bool Set(const char* value) { return value != nullptr && *value != '\0'; }

// After "ja" only the end, "_", "." or "@" may follow, so a longer code such as "jav" does not
// match.
bool NamesJapanese(std::string_view name) {
  return name == "Japanese" || name == "ja" || name.rfind("ja_", 0) == 0 ||
         name.rfind("ja.", 0) == 0 || name.rfind("ja@", 0) == 0;
}
}  // namespace

HelpLanguage HelpLanguageForLocale(const char* language, const char* lcAll, const char* lcMessages,
                                   const char* lang) {
  const char* locale = Set(lcAll) ? lcAll : Set(lcMessages) ? lcMessages : Set(lang) ? lang : "C";
  std::string_view chosen = locale;
  // "C.UTF-8" is plain too: LANGUAGE=ja with LANG=C.UTF-8 gives English.
  const bool plain = chosen == "C" || chosen == "POSIX" || chosen.rfind("C.", 0) == 0;
  if (Set(language) && !plain) {
    const std::string_view list = language;
    // Only the first entry counts, so "en:ja" gives English; without a colon find returns npos and
    // substr keeps the whole text.
    chosen = list.substr(0, list.find(':'));
  }
  return NamesJapanese(chosen) ? HelpLanguage::kJapanese : HelpLanguage::kEnglish;
}

HelpLanguage ChosenHelpLanguage() {
  const std::string remembered = Profile::GetString(kHelpSection, kEntry, "");
  if (remembered == "ja") return HelpLanguage::kJapanese;
  if (remembered == "en") return HelpLanguage::kEnglish;
  return HelpLanguageForLocale(std::getenv("LANGUAGE"), std::getenv("LC_ALL"),
                               std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

void RememberHelpLanguage(HelpLanguage language) {
  Profile::WriteString(kHelpSection, kEntry, language == HelpLanguage::kJapanese ? "ja" : "en");
}

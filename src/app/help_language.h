// The language of the Help window: the one the user last chose there, else Japanese when the
// user's locale is Japanese and English otherwise. Any thread; the choice is kept in the
// profile (section "Help", value "Language": "ja" or "en").
#pragma once
#include <string>

enum class HelpLanguage { kEnglish, kJapanese };

// The locale's language as the C library picks the messages locale: LC_ALL, else LC_MESSAGES,
// else LANG, the first that is set and not empty; GNU LANGUAGE (a list, "ja:en") comes first
// unless that locale is "C" or "POSIX". Japanese when the chosen name starts with "ja" (ja,
// ja_JP.UTF-8, ja_JP.eucJP) or is "Japanese"; English otherwise. nullptr stands for unset.
HelpLanguage HelpLanguageForLocale(const char* language, const char* lcAll, const char* lcMessages,
                                   const char* lang);

// The language to show: the profile's choice when there is one, else this process's locale.
HelpLanguage ChosenHelpLanguage();

// Remembers the user's choice for the next time the Help window opens.
void RememberHelpLanguage(HelpLanguage language);

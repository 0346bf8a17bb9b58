// Regular expressions for the tests' checks of printed text, all compiled in one source:
// <regex> is the costliest header a test could include (seconds of build for every source that
// does, in every tree), so tests match through these few calls instead. ECMAScript syntax.
#pragma once
#include <optional>
#include <string>
#include <vector>

// The groups of a match, group 0 being the whole match.
using MatchGroups = std::vector<std::string>;

// The groups when pattern matches the whole of text; nothing when it does not.
std::optional<MatchGroups> MatchWhole(const std::string& text, const std::string& pattern);
// The groups of pattern's first match anywhere in text; nothing when there is none.
std::optional<MatchGroups> SearchFirst(const std::string& text, const std::string& pattern);

inline bool MatchesWhole(const std::string& text, const std::string& pattern) {
  return MatchWhole(text, pattern).has_value();
}
inline bool ContainsMatch(const std::string& text, const std::string& pattern) {
  return SearchFirst(text, pattern).has_value();
}

// text with every match of pattern (only the first with firstOnly) replaced by replacement,
// in which $1, $2, ... stand for the match's groups.
std::string ReplaceMatches(const std::string& text, const std::string& pattern,
                           const std::string& replacement, bool firstOnly = false);

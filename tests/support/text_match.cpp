/*
 * Wraps std::regex for tests: patterns come as text, are compiled through a shared cache, and
 * matches come back as plain strings that do not depend on the searched text.
 */
#include "support/text_match.h"

#include <map>
#include <mutex>
#include <regex>

namespace {

// Each pattern is compiled once per test program: a few tests match every line of a long text.
const std::regex& Compiled(const std::string& pattern) {
  static std::mutex lock;
  static std::map<std::string, std::regex> compiled;
  const std::lock_guard<std::mutex> hold(lock);
  auto found = compiled.find(pattern);
  // An invalid pattern makes the std::regex constructor throw before anything is stored.
  if (found == compiled.end()) found = compiled.emplace(pattern, std::regex(pattern)).first;
  // The reference outlives the lock: map entries do not move on insertion, and none is erased.
  return found->second;
}

MatchGroups Groups(const std::smatch& match) {
  MatchGroups groups;
  // Index 0 is the whole match; a group that took no part becomes an empty string.
  for (const auto& group : match) groups.push_back(group.str());
  return groups;
}

}  // namespace

std::optional<MatchGroups> MatchWhole(const std::string& text, const std::string& pattern) {
  std::smatch match;
  if (!std::regex_match(text, match, Compiled(pattern))) return std::nullopt;
  return Groups(match);
}

std::optional<MatchGroups> SearchFirst(const std::string& text, const std::string& pattern) {
  std::smatch match;
  if (!std::regex_search(text, match, Compiled(pattern))) return std::nullopt;
  return Groups(match);
}

std::string ReplaceMatches(const std::string& text, const std::string& pattern,
                           const std::string& replacement, bool firstOnly) {
  // In the replacement, $1 stands for the first group and $& for the whole match.
  return std::regex_replace(
      text, Compiled(pattern), replacement,
      firstOnly ? std::regex_constants::format_first_only : std::regex_constants::format_default);
}

/*
 * Cuts the filter at each bar into labels and patterns that alternate, then joins the pairs again
 * for the dialog.
 */
#include "app/chooser_filter.h"

#include <vector>

std::string ToDialogWildcard(const std::string& filter) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : filter) {
    if (c == '|') {
      parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  parts.push_back(part);
  // The list ends at the first empty label (the "||" that closes it).
  std::string out;
  // "CSVfile|*.csv||" gives four parts, the last two empty, so the second pair ends the loop.
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    const std::string& label = parts[i];
    const std::string& pattern = parts[i + 1];
    if (label.empty() || pattern.empty()) break;
    if (!out.empty()) out += '|';
    if (label.find(pattern) != std::string::npos)
      out += label;
    else
      out += label + " (" + pattern + ")";
    out += '|' + pattern;
  }
  // Without a usable pair, "*.txt" becomes "*.txt|*.txt".
  if (out.empty()) {
    const std::string pattern = parts.size() == 1 && !parts[0].empty() ? parts[0] : "*";
    out = pattern + '|' + pattern;
  }
  return out;
}

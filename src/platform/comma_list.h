// The one splitter of comma lists that options and files share: "a,,b" gives "a", "", "b";
// an empty text gives one empty item.
#pragma once
#include <string_view>
#include <vector>

inline std::vector<std::string_view> SplitCommaList(std::string_view text) {
  std::vector<std::string_view> items;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    items.push_back(text.substr(start, comma == std::string_view::npos ? comma : comma - start));
    if (comma == std::string_view::npos) return items;
    start = comma + 1;
  }
}

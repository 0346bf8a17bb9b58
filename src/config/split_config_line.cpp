// The field checks of one configuration-file data line; see split_config_line.h.
#include "config/split_config_line.h"

#include <algorithm>
#include <array>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "config/item_table.h"
#include "sheets/csv.h"

namespace {

// Splitting stops after this many commas: the item after the last one holds the rest.
constexpr int kMaxCommas = 30;

// The characters no item from 3 on may hold: backslash, "+", "=", "%", "#", "@", "$". A zero
// byte is refused as well: it would cut the value short wherever the text is used as a C
// string. One hit is enough, so one pass over the value with a table tells.
constexpr std::array<bool, 256> kForbidden = [] {
  std::array<bool, 256> table{};
  for (unsigned char c : std::string_view("\\+=%#@$\0", 8)) table[c] = true;
  return table;
}();

std::string ItemText(int item) {
  return std::string(kItems[item - 1].title) + "(item" + std::to_string(item) + ")";
}

}  // namespace

bool HoldsForbiddenCharacter(std::string_view text) {
  std::size_t i = 0;
#if defined(__SSE2__)
  // Sixteen bytes at a time against each character; a line almost never holds one.
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= text.size(); i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
    __m128i hit = _mm_cmpeq_epi8(bytes, zero);
    for (char c : {'\\', '+', '=', '%', '#', '@', '$'})
      hit = _mm_or_si128(hit, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)));
    if (_mm_movemask_epi8(hit) != 0) return true;
  }
#endif
  bool found = false;
  for (; i < text.size(); ++i) found |= kForbidden[static_cast<unsigned char>(text[i])];
  return found;
}

int SplitConfigLine(std::string_view line, std::vector<PhoneRecord>& records, std::string& message,
                    std::int32_t lineNumber, int* faultyItem) {
  return SplitConfigCells(SplitAtCommas(line), records, message, lineNumber, faultyItem);
}

int SplitConfigCells(const std::vector<std::string>& cells, std::vector<PhoneRecord>& records,
                     std::string& message, std::int32_t lineNumber, int* faultyItem) {
  std::vector<std::string_view> views(cells.begin(), cells.end());
  std::array<std::string_view, kItemCount> items;
  if (const int rejected = CheckConfigCells(views, items, message, faultyItem)) return rejected;
  std::size_t total = 0;
  for (std::string_view item : items) total += item.size();
  PhoneRecord record;
  record.fields.reserve(total + kItemCount);
  for (std::string_view item : items) {
    record.fields.append(item);
    record.fields.push_back('\0');
  }
  record.lineNumber = lineNumber;
  records.push_back(std::move(record));
  return 0;
}

int CheckConfigCells(std::span<const std::string_view> cells,
                     std::array<std::string_view, kItemCount>& accepted, std::string& message,
                     int* faultyItem, bool forbiddenPossible) {
  int unused = 0;
  int& fault = faultyItem != nullptr ? *faultyItem : unused;
  fault = 0;
  // Items 1 to 31; items past the last cell stay empty, and the 31st item stands for every cell
  // after the 30th (only whether item 30 is empty counts).
  std::array<std::string_view, kMaxCommas + 1> items{};
  if (cells.size() < 2) {
    message = "ERROR:only have item1!!\n";
    return 1;
  }
  for (std::size_t i = 0; i < cells.size() && i <= static_cast<std::size_t>(kMaxCommas); ++i)
    items[i] = cells[i];

  for (int item = 1; item <= 2; ++item) {
    std::string_view value = items[static_cast<std::size_t>(item - 1)];
    if (value.empty()) {
      fault = item;
      message = ItemText(item) + " value empty! pls check config file, it value must be '-'!";
      return 1;
    }
    if (value != "-") {
      fault = item;
      message = ItemText(item) + " setting value error! it value must be '-'!";
      return 1;
    }
  }

  for (int item = 3; item <= kItemCount; ++item) {
    std::string_view value = items[static_cast<std::size_t>(item - 1)];
    const ItemInfo& info = kItems[item - 1];
    if (value.empty()) {
      if (info.emptyAllowed) continue;
      fault = item;
      message = ItemText(item) + " value empty! pls check config file!";
      return 1;
    }
    if (value.size() > static_cast<std::size_t>(info.maxLength)) {
      fault = item;
      message = ItemText(item) + " setting value too long!";
      return 1;
    }
    if (forbiddenPossible && HoldsForbiddenCharacter(value)) {
      fault = item;
      message = ItemText(item) + " include invalid character like[\\,+,=,%,!,#,@,$]!";
      return 1;
    }
  }

  if (!items[kItemCount].empty()) {
    message = "Too many setting items,max than " + std::to_string(kItemCount) + "!";
    return 1;
  }
  std::copy_n(items.begin(), kItemCount, accepted.begin());
  return 0;
}

// The 29 items of a phone row and the two header-line texts of a configuration file.
#pragma once

struct ItemInfo {
  const char* heading;  // the item's text in the heading line
  const char* title;    // phone-table column title; names the item in messages
  int width;            // phone-table column width in pixels
  int maxLength;        // longest value the field checks accept (items 1, 2: exactly "-")
  bool emptyAllowed;
};

inline constexpr int kItemCount = 29;
// kItems[n - 1] describes item n, shown in phone-table column n - 1.
extern const ItemInfo kItems[kItemCount];

extern const char* const kNumberLineText;   // "1,2,3,...,29"
extern const char* const kHeadingLineText;  // "Update result,Update time,...,Update firmware"

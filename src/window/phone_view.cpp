/*
 * Keeps the list's order as a vector of table rows plus the reverse map from row to place. The
 * setters and header clicks only change the settings; the rows shown stay the same until Rebuild
 * hides, then sorts, then numbers them. The lookups between places and rows therefore answer for
 * the last Rebuild.
 */
#include "window/phone_view.h"

#include <algorithm>
#include <cctype>
#include <numeric>

#include "config/item_table.h"

namespace {
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// std::tolower takes unsigned char values or EOF; a UTF-8 byte can be negative as a plain char,
// hence the cast.
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool HoldsText(const std::string& cell, const std::string& loweredNeedle) {
  if (loweredNeedle.empty()) return true;
  if (cell.size() < loweredNeedle.size()) return false;
  // Only the cell's characters are lowered in the comparison, so the needle must arrive in lower
  // case or its capitals would never match.
  const auto it = std::search(cell.begin(), cell.end(), loweredNeedle.begin(), loweredNeedle.end(),
                              [](char a, char b) { return Lower(a) == b; });
  return it != cell.end();
}
// A MAC address as the file writes it: hexadecimal pairs joined by ':' or '-'. Its digits and
// letters together make one number, which a digit-run order would split.
bool IsMacLike(const std::string& text) {
  bool separated = false;
  for (char c : text) {
    if (c == ':' || c == '-')
      separated = true;
    else if (!std::isxdigit(static_cast<unsigned char>(c)))
      return false;
  }
  return separated;
}
}  // namespace

int CompareNatural(const std::string& a, const std::string& b) {
  // "0a:10" must come before "0a:9f". Digit runs would compare 10 with 9 and reverse them, while a
  // character comparison of equally long texts gives the hexadecimal order.
  if (a.size() == b.size() && IsMacLike(a) && IsMacLike(b)) {
    for (std::size_t k = 0; k < a.size(); ++k)
      if (Lower(a[k]) != Lower(b[k])) return Lower(a[k]) < Lower(b[k]) ? -1 : 1;
    return 0;
  }
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      // Leading zeros do not count; then the longer run is the larger number.
      std::size_t si = i, sj = j;
      while (si < a.size() && a[si] == '0') ++si;
      while (sj < b.size() && b[sj] == '0') ++sj;
      std::size_t ei = si, ej = sj;
      while (ei < a.size() && IsDigit(a[ei])) ++ei;
      while (ej < b.size() && IsDigit(b[ej])) ++ej;
      // Comparing lengths and then digits avoids converting to a number, so a run of any length
      // cannot overflow. For "0010" and "9" the lengths are 2 and 1, so "9" comes first.
      if (ei - si != ej - sj) return ei - si < ej - sj ? -1 : 1;
      for (std::size_t k = 0; k < ei - si; ++k)
        if (a[si + k] != b[sj + k]) return a[si + k] < b[sj + k] ? -1 : 1;
      // Runs of equal value can differ in length: for "007" and "7", i moves by three and j by
      // one. Texts that differ only in such zeros compare as equal.
      i = ei;
      j = ej;
      continue;
    }
    // A digit comes before any other character, as in a hexadecimal MAC address.
    if (IsDigit(a[i]) != IsDigit(b[j])) return IsDigit(a[i]) ? -1 : 1;
    const unsigned char ca = static_cast<unsigned char>(Lower(a[i]));
    const unsigned char cb = static_cast<unsigned char>(Lower(b[j]));
    if (ca != cb) return ca < cb ? -1 : 1;
    ++i;
    ++j;
  }
  // One text has run out here, and the one with characters left comes later: "Room" before "Room
  // 2".
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

void PhoneView::OnHeaderClick(int column) {
  if (column == sortColumn_) {
    ascending_ = !ascending_;
  } else {
    sortColumn_ = column;
    ascending_ = true;
  }
}

void PhoneView::Rebuild(int rows, const CellText& cell) {
  shown_.clear();
  std::string needle = filter_;
  for (char& c : needle) c = Lower(c);
  // Every row shows when nothing is chosen: no cell is read, so a fleet of a million phones
  // appears at once.
  const bool everyRow = choice_ == StatusChoice::kAll && needle.empty();
  if (everyRow) {
    shown_.resize(static_cast<std::size_t>(std::max(rows, 0)));
    std::iota(shown_.begin(), shown_.end(), 0);
  }
  for (int row = 0; row < rows && !everyRow; ++row) {
    // The status test reads one cell and comes first, so a row it hides costs no search through
    // the other columns.
    if (!ShownUnder(choice_, ClassOfResult(cell(row, 0)))) continue;
    if (!needle.empty()) {
      bool found = false;
      for (int column = 0; column < kItemCount && !found; ++column)
        found = HoldsText(cell(row, column), needle);
      if (!found) continue;
    }
    shown_.push_back(row);
  }
  if (sortColumn_ >= 0) {
    // Keys are indexed by table row, not by place, because the sort moves the places. Each shown
    // row's cell is fetched once instead of at every comparison.
    std::vector<std::string> keys(static_cast<std::size_t>(rows));
    for (int row : shown_) keys[static_cast<std::size_t>(row)] = cell(row, sortColumn_);
    // Equal cells keep file order in either direction.
    std::stable_sort(shown_.begin(), shown_.end(), [&](int x, int y) {
      const int order =
          CompareNatural(keys[static_cast<std::size_t>(x)], keys[static_cast<std::size_t>(y)]);
      // Descending order tests for order > 0 rather than negating the ascending result: equal
      // cells must give false both ways, or the sort's ordering rule breaks.
      return ascending_ ? order < 0 : order > 0;
    });
  }
  // Hidden rows keep the -1 set here. With four rows and shown_ holding 2, 0 the map becomes 1,
  // -1, 0, -1.
  placeOfRow_.assign(static_cast<std::size_t>(rows), -1);
  for (std::size_t i = 0; i < shown_.size(); ++i)
    placeOfRow_[static_cast<std::size_t>(shown_[i])] = static_cast<int>(i);
}

int PhoneView::TableRow(int viewIndex) const {
  return viewIndex >= 0 && viewIndex < ShownCount() ? shown_[static_cast<std::size_t>(viewIndex)]
                                                    : -1;
}

int PhoneView::ViewIndex(int tableRow) const {
  return tableRow >= 0 && tableRow < static_cast<int>(placeOfRow_.size())
             ? placeOfRow_[static_cast<std::size_t>(tableRow)]
             : -1;
}

std::vector<int> PhoneView::TableRows(const std::vector<int>& viewIndices) const {
  std::vector<int> rows;
  for (int index : viewIndices)
    if (const int row = TableRow(index); row >= 0) rows.push_back(row);
  // Places follow the view's order, so the rows are sorted back into file order: with shown_ 2, 0,
  // 3 the places 0, 1, 7 give rows 0, 2.
  std::sort(rows.begin(), rows.end());
  return rows;
}

// SheetBuilder and the number text; see sheet_builder.h.
#include "sheets/sheet_builder.h"

#include <algorithm>
#include <cctype>
#include <charconv>

bool SheetBuilder::Put(std::int64_t row, std::int64_t column, std::string text, CellKind kind) {
  // Comes before the limit tests, so an empty text cell is neither counted nor refused, wherever
  // it lies. An empty cell of another kind is kept.
  if (text.empty() && kind == CellKind::kText) return true;
  if (row < 1 || row > kMaxSheetRows || column < 0 || column >= kMaxSheetColumns) {
    refusal_ = "it has a cell outside the " + std::to_string(kMaxSheetRows) + " rows and " +
               std::to_string(kMaxSheetColumns) + " columns of a sheet";
    return false;
  }
  if (++cells_ > kMaxSheetCells) {
    refusal_ = "it holds more than " + std::to_string(kMaxSheetCells) + " cells";
    return false;
  }
  // Only the last row is compared, so going back to an earlier row would start a second record
  // with the same number.
  if (rows_.empty() || rows_.back().line != row) {
    rows_.emplace_back();
    rows_.back().line = static_cast<std::int32_t>(row);
  }
  SheetRecord& record = rows_.back();
  const std::size_t at = static_cast<std::size_t>(column);
  // Fills the gap to the left with empty text cells: column 3 in a new row makes four cells. Texts
  // and kinds grow together, so one index serves both.
  if (record.cells.size() <= at) {
    record.cells.resize(at + 1);
    record.kinds.resize(at + 1, CellKind::kText);
  }
  record.cells[at] = std::move(text);
  record.kinds[at] = kind;
  return true;
}

std::vector<SheetRecord> SheetBuilder::Take() { return std::move(rows_); }

std::string NumberCellText(const std::string& stored) {
  // The stored digits moved by the exponent, as text: a double would round them.
  std::size_t at = 0;
  std::string sign;
  if (at < stored.size() && (stored[at] == '-' || stored[at] == '+')) {
    if (stored[at] == '-') sign = "-";
    ++at;
  }
  std::string digits;
  // A second point ends the loop and is no exponent sign, so "1.2.3" is returned as it is.
  long long point = -1;  // digits before the decimal point
  for (; at < stored.size() &&
         (std::isdigit(static_cast<unsigned char>(stored[at])) || (stored[at] == '.' && point < 0));
       ++at) {
    if (stored[at] == '.')
      point = static_cast<long long>(digits.size());
    else
      digits += stored[at];
  }
  if (digits.empty()) return stored;
  if (point < 0) point = static_cast<long long>(digits.size());
  if (at < stored.size()) {
    if (stored[at] != 'E' && stored[at] != 'e') return stored;
    const char* begin = stored.data() + at + 1;
    const char* end = stored.data() + stored.size();
    // from_chars accepts a minus sign but no plus.
    if (begin < end && *begin == '+') ++begin;
    long long exponent = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, exponent);
    // A cell of more than a sheet's width of digits is no number anyone typed.
    if (ec != std::errc() || ptr != end || exponent > 400 || exponent < -400) return stored;
    point += exponent;
  }
  // "5E-3" has the digit 5 and its point at 1 - 3 = -2: two zeros in front make "005", and the
  // result is 0.005.
  if (point < 0) {
    digits.insert(0, static_cast<std::size_t>(-point), '0');
    point = 0;
  }
  if (point > static_cast<long long>(digits.size()))
    digits.append(static_cast<std::size_t>(point) - digits.size(), '0');
  std::string whole = digits.substr(0, static_cast<std::size_t>(point));
  std::string fraction = digits.substr(static_cast<std::size_t>(point));
  // With nothing but zeros the search gives npos; the minimum turns that into erasing everything,
  // and "0" is put back.
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
  if (whole.empty()) whole = "0";
  // When the fraction is all zeros, npos + 1 wraps to 0 and the whole of it goes.
  fraction.erase(fraction.find_last_not_of('0') + 1);
  const std::string text = fraction.empty() ? whole : whole + "." + fraction;
  // Zero loses its sign: "-0.0" gives "0".
  return text == "0" ? text : sign + text;
}

std::int64_t ColumnOfReference(std::string_view reference) {
  std::int64_t column = 0;
  std::size_t i = 0;
  for (; i < reference.size(); ++i) {
    const char c = reference[i];
    const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    if (upper < 'A' || upper > 'Z') break;
    // Letters are digits from 1 to 26: "AB12" gives 1 * 26 + 2 = 28, so column 27 from 0.
    column = column * 26 + (upper - 'A' + 1);
    // Tested at each letter, so a long run of letters cannot overflow. XFD, 16384, is the last one
    // accepted.
    if (column > kMaxSheetColumns) return -1;
  }
  return i == 0 ? -1 : column - 1;
}

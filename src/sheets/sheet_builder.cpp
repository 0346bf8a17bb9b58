// SheetBuilder and the number text; see sheet_builder.h.
#include "sheets/sheet_builder.h"

#include <charconv>
#include <cmath>

bool SheetBuilder::Put(std::int64_t row, std::int64_t column, std::string text, CellKind kind) {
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
  if (rows_.empty() || rows_.back().line != row) {
    rows_.emplace_back();
    rows_.back().line = static_cast<std::int32_t>(row);
  }
  SheetRecord& record = rows_.back();
  const std::size_t at = static_cast<std::size_t>(column);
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
  double value = 0;
  const char* begin = stored.data();
  const char* end = begin + stored.size();
  const auto [ptr, ec] = std::from_chars(begin, end, value);
  if (ec != std::errc() || ptr != end || !std::isfinite(value)) return stored;
  if (value == 0) return "0";
  // The shortest digits that read back as the same number, never with an exponent.
  char buffer[512];
  const auto [last, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (error != std::errc()) return stored;
  return std::string(buffer, last);
}

std::int64_t ColumnOfReference(std::string_view reference) {
  std::int64_t column = 0;
  std::size_t i = 0;
  for (; i < reference.size(); ++i) {
    const char c = reference[i];
    const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    if (upper < 'A' || upper > 'Z') break;
    column = column * 26 + (upper - 'A' + 1);
    if (column > kMaxSheetColumns) return -1;
  }
  return i == 0 ? -1 : column - 1;
}

// Collects the cells a workbook reader finds into rows, within the limits of a spreadsheet
// (1,048,576 rows, 16,384 columns) and of memory: a crafted file that repeats a cell millions of
// times is refused instead of filling memory. Empty cells at a row's end and rows without any
// cell are not kept. One thread.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "sheets/sheet_record.h"

inline constexpr std::int64_t kMaxSheetRows = 1048576;
inline constexpr std::int64_t kMaxSheetColumns = 16384;
// Far more cells than any fleet's sheet holds (65,536 phones of 29 items is under 2 million).
inline constexpr std::int64_t kMaxSheetCells = 8 << 20;

class SheetBuilder {
 public:
  // Puts a cell at row (from 1) and column (from 0). Rows must come in ascending order and the
  // cells of a row from left to right. False (with refusal set) past the limits.
  bool Put(std::int64_t row, std::int64_t column, std::string text, CellKind kind);
  // The rows read, in order; each its row number.
  std::vector<SheetRecord> Take();
  const std::string& Refusal() const { return refusal_; }

 private:
  std::vector<SheetRecord> rows_;
  std::int64_t cells_ = 0;
  std::string refusal_;
};

// A number as a workbook stores it ("312345678", "1E+5", "0.5") as the digits a text of it
// would hold: no exponent, no grouping, no ".0" (100000, 0.5). The text as it is when it is no
// number.
std::string NumberCellText(const std::string& stored);

// The column of a cell reference ("B3" is 1), or -1.
std::int64_t ColumnOfReference(std::string_view reference);

// One row of a sheet as the loads read it, whatever file it came from: its cells' texts, what
// kind of cell each was, and its row number in the sheet.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// What a cell held in the file. A CSV file has text only; a workbook tells its cells apart.
enum class CellKind {
  kText,
  kNumber,    // a number cell; its text is the number's digits (leading zeros are gone)
  kDateTime,  // a date or time cell: its value is no text the phone could take
  kError,     // a formula that gave an error (#DIV/0!, #N/A, ...)
};

struct SheetRecord {
  std::int32_t line = 0;           // the row number in the sheet, from 1
  std::vector<std::string> cells;  // the texts of the cells, left to right
  std::vector<CellKind> kinds;     // one per cell, or empty when every cell is text
  // Why the row cannot be read, or empty (a quoted cell that is never closed).
  std::string problem;

  CellKind Kind(std::size_t cell) const {
    return cell < kinds.size() ? kinds[cell] : CellKind::kText;
  }
  // The cells joined by commas: the row as its line in a CSV file without quotes. The header
  // searches look for their texts in it.
  std::string Joined() const;
  // Nothing but spaces in every cell (or no cell): a spreadsheet's blank row.
  bool IsBlank() const;
};

// SheetRecord's two views of a row; see sheet_record.h.
#include "sheets/sheet_record.h"

std::string SheetRecord::Joined() const {
  std::string line;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) line += ',';
    line += cells[i];
  }
  return line;
}

bool SheetRecord::IsBlank() const {
  for (const std::string& cell : cells)
    if (cell.find_first_not_of(' ') != std::string::npos) return false;
  return true;
}

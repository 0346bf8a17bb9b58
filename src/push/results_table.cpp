// WriteResultsTable: one line per work-list row, written as bytes (the line ends are "\r\n").
#include "push/results_table.h"

#include "config/config_state.h"
#include "config/file_encoding.h"
#include "config/item_table.h"
#include "platform/new_file.h"
#include "push/push_state.h"
#include "sheets/csv.h"

std::string ResultsTableText(const std::vector<int>& rows) {
  // The heading differs from the configuration file's in four item names.
  std::string text = NumberLineText() + "\r\n" + ResultsHeadingText() + "\r\n";
  for (int index : rows) {
    const PhoneTable::Row row = phoneTable.GetRow(index);
    // A cell is quoted only when it must be (zone names hold commas, a status may too); the
    // table is a file anyone may read, so the password never goes into it.
    std::vector<std::string> cells;
    cells.reserve(PhoneTable::kColumns);
    for (int column = 0; column < PhoneTable::kColumns; ++column)
      cells.push_back(ShownCellText(column, row[column]));
    text += CsvRecord(cells) + "\r\n";
  }
  return text;
}

std::optional<std::string> WriteResultsTable(const std::string& dir, const std::string& stem,
                                             const std::vector<int>& rows) {
  // The administrator's spreadsheet opens it as it saved the fleet.
  return WriteNewBinaryFile(dir, stem, ".csv", FileToWrite(ResultsTableText(rows)));
}

// WriteResultsTable: one line per work-list row, written as bytes (the line ends are "\r\n").
#include "push/results_table.h"

#include "config/config_state.h"
#include "config/file_encoding.h"
#include "config/item_table.h"
#include "platform/new_file.h"
#include "push/push_state.h"

std::string ResultsTableText(const std::vector<int>& rows) {
  // The heading differs from the configuration file's in four item names.
  std::string text = NumberLineText() + "\r\n" + ResultsHeadingText() + "\r\n";
  for (int index : rows) {
    const PhoneTable::Row row = phoneTable.GetRow(index);
    for (int column = 0; column < PhoneTable::kColumns; ++column) {
      if (column > 0) text += ',';
      // Zone names hold commas; the table is a file anyone may read, so the password
      // never goes into it.
      if (column == col::kTimeZone) {
        text += '"' + row[column] + '"';
      } else {
        text += ShownCellText(column, row[column]);
      }
    }
    text += "\r\n";
  }
  return text;
}

std::optional<std::string> WriteResultsTable(const std::string& dir, const std::string& stem,
                                             const std::vector<int>& rows) {
  // The administrator's spreadsheet opens it as it saved the fleet.
  return WriteNewBinaryFile(dir, stem, ".csv", FileToWrite(ResultsTableText(rows)));
}

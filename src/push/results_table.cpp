// WriteResultsTable: one line per phone of the run, written as bytes (the line ends are "\r\n").
#include "push/results_table.h"

#include "config/file_encoding.h"
#include "config/item_table.h"
#include "platform/new_file.h"
#include "sheets/csv.h"

std::string ResultsTableText(const PhoneTable& table, const std::vector<ResultsLine>& phones) {
  // The heading differs from the configuration file's in four item names.
  std::string text = NumberLineText() + "\r\n" + ResultsHeadingText() + "\r\n";
  for (const ResultsLine& phone : phones) {
    PhoneTable::Row row = table.GetRow(phone.row);
    // The outcome is the run's own, not what the table's cells may show by now.
    row[0] = phone.status;
    row[1] = phone.time;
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
                                             TextEncoding encoding, const PhoneTable& table,
                                             const std::vector<ResultsLine>& phones) {
  // The administrator's spreadsheet opens it as it saved the fleet.
  return WriteNewBinaryFile(dir, stem, ".csv",
                            FileToWrite(encoding, ResultsTableText(table, phones)));
}

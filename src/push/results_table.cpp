// WriteResultsTable: one line per work-list row, written as bytes (the line ends are "\r\n").
#include "push/results_table.h"

#include "config/item_table.h"
#include "globals/telvira_globals.h"
#include "platform/text_file.h"

void WriteResultsTable(const std::string& fileName) {
  // The heading differs from the configuration file's in four item names.
  std::string text = NumberLineText() + "\r\n" + ResultsHeadingText() + "\r\n";
  const int count = workList.empty() ? 0 : workList[0];
  for (int i = 1; i <= count && i < static_cast<int>(workList.size()); ++i) {
    const PhoneTable::Row row = phoneTable.GetRow(workList[i]);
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
  WriteBinaryFile(strStartDir + fileName, text);
}

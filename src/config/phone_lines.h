// Pass 1's reading of the data lines: every line after the header becomes either a packed
// phone-table row or a refusal with its reason. A CSV file's lines are read on all the cores
// the process may use, each piece of the file packing its own rows; what comes out is in file
// order, exactly as one reader going through the file would give it.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "config/phone_table.h"
#include "config/sheet_file.h"

class SheetSource;

// A data line the field checks refused.
struct RefusedLine {
  std::int32_t line = 0;
  int item = 0;  // the item (1 to 29) the reason is about; 0: the whole line
  std::string message;
};

// The data lines of one load, in file order.
struct PhoneLines {
  std::vector<PhoneTable::PackedRow> rows;   // the accepted lines as phone-table rows
  std::vector<PhoneTable::RowStore> stores;  // where the rows lie
  std::vector<std::int32_t> rowLines;        // the file line of each row
  std::vector<RefusedLine> refused;
  NumberCellNotes numberCells;  // a workbook's number cells in text items
};

// Reads what is left of source (the lines after its header); blank lines are skipped. The text
// the source read is given back to the system as its lines are read.
// partDone, when given, is told after each piece how many are done (from the piece's thread).
PhoneLines ReadPhoneLines(SheetSource& source,
                          const std::function<void(int done, int total)>& partDone = {});

// An item as the load's messages name it: "<title>(item<number>)".
std::string ItemName(int column);

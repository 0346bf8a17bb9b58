// The first sheet of an .xlsx or .ods workbook as rows of cells (texts in UTF-8, as both formats
// store them). A text cell gives its text, a number cell its digits (NumberCellText), a date,
// time or error cell is kept with its kind so the load can refuse it on its row. Any thread.
#pragma once
#include <string>
#include <vector>

#include "sheets/sheet_record.h"

// False with the reason ("it is not a workbook (...)") when the file cannot be read as one.
bool ReadXlsxSheet(const std::string& path, std::vector<SheetRecord>& rows, std::string& error);
bool ReadOdsSheet(const std::string& path, std::vector<SheetRecord>& rows, std::string& error);

// The workbooks the tool writes for the administrator (templates, a converted fleet): the rows'
// CP932 cells as the workbook's Unicode texts, every column as text, the heading rows frozen and,
// in a configuration file, a drop-down list of the allowed values in each keyword item. Any
// thread.
#pragma once
#include <string>
#include <vector>

#include "sheets/sheet_source.h"
#include "sheets/workbook_writer.h"

using SheetRows = std::vector<std::vector<std::string>>;

// The allowed values of each keyword item by column (Use SIP server, DTMF Relay, Ring Tone,
// Codec, VAD, AEC, Time zone, Use FDB, Update firmware); no list for the others.
std::vector<std::vector<std::string>> ConfigColumnLists();

// The layout of rows (CP932 cells) with their headingRows; withLists adds the keyword lists.
// False with the reason when a cell holds bytes that are no CP932 text (a workbook cannot keep
// them; the rows came from a CSV file taken byte for byte).
bool FleetWorkbookLayout(const SheetRows& rows, int headingRows, bool withLists,
                         WorkbookLayout& layout, std::string& error);

// The rows (CP932) as a CSV text: each row one record (CsvRecord), ended with "\r\n", in
// encoding (a byte-order mark first when it has one). Rows are padded with empty cells to the
// widest row, as a spreadsheet saves its used columns; an empty row stays an empty line.
std::string FleetCsvText(const SheetRows& rows, TextEncoding encoding);

// Writes the rows to path in the format its name says (CSV in the encoding given). Templates
// replace a file of that name; a conversion never does (place). False with the reason.
bool WriteFleetFile(const std::string& path, const SheetRows& rows, int headingRows, bool withLists,
                    TextEncoding csvEncoding, PlaceFile place, std::string& error);

// The row after which a configuration file's header ends (1 for the number line alone ...), or
// 0 when the rows are no configuration file.
int ConfigHeaderRows(const SheetRows& rows);

// The files a pull writes: the configuration file of the phones' settings (the template's two
// header rows, then one row per phone) and the address file of a phone's phone book and FDB,
// in the format the file's name says (CSV, .xlsx or .ods), in bytes a load reads back as the
// very texts the phones hold, and for their owner alone. Reads the encoding the loaded
// configuration file came in; any thread.
#pragma once
#include <string>
#include <vector>

#include "config/fleet_workbook.h"
#include "platform/text_encoding.h"

// The number row and the heading row, then rows.
SheetRows PulledConfigRows(SheetRows rows);
// An address file's text ("\n" line ends, no cell that needs quotes) as rows of cells.
SheetRows AddressFileRows(const std::string& text);

// The encoding a CSV file of rows is written in: loaded, that of the loaded configuration file,
// except that CP932 bytes which would read as UTF-8 too (half-width katakana pairs such as C3 BC)
// go out as UTF-8 with a byte-order mark, so that no load takes them for another text.
TextEncoding CsvEncodingThatReadsBack(const SheetRows& rows, TextEncoding loaded);

// Writes rows to path in the format its name says, mode 0600 from its first byte (the file
// holds the digest passwords), replacing a file of that name whole: it is made in a folder of
// its own beside path that only its owner may enter, and then renamed into place. False with
// the reason; nothing is left behind then. A CSV file goes out in CsvEncodingThatReadsBack(rows,
// loaded).
bool WritePrivateSheetFile(const std::string& path, const SheetRows& rows, int headingRows,
                           bool withLists, TextEncoding loaded, std::string& error);

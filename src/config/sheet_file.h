// Opening a file the loads read (the configuration file, the address file, a results table)
// as a sheet, whatever it is: CSV in the chosen encoding, or the first sheet of an .xlsx or
// .ods workbook. Also what the loads say about a workbook's cells that are not text. Any
// thread; touches only its arguments.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "config/config_file_text.h"
#include "sheets/sheet_source.h"

// The choice made in the window's Open step, kept in the profile ("ConfigFile"/"Encoding") so
// the next Open starts from it; auto when none was made or the value is unknown.
EncodingChoice RememberedEncodingChoice();
void RememberEncodingChoice(EncodingChoice choice);

enum class SheetOpen {
  kRead,
  kCannotOpen,   // it cannot be opened or read to its end
  kTooLarge,     // larger than limit
  kNotReadable,  // a workbook that cannot be read (problem says why)
  kAmbiguous,    // `auto` cannot tell its encoding (problem shows the cell and the choice)
};

SheetOpen OpenSheetFile(const std::string& path, EncodingChoice choice, SheetSource& source,
                        std::string& problem, std::size_t limit = kConfigFileLimit);

// The message a load shows for kNotReadable.
std::string NotReadableMessage(const std::string& fileName, const std::string& problem);

// The reason a row is refused when one of its cells is a date, time or error cell; what names
// the item ("Phone#(item5)").
std::string RefusedCellMessage(CellKind kind, const std::string& what);

// The number cells of a workbook in items the phone takes as text, gathered per column: a
// number cell has lost what a text would have kept (leading zeros, a "1E5" as typed), so the
// load takes its digits and says so once per column.
class NumberCellNotes {
 public:
  void Note(int column, std::int32_t line);
  bool Empty() const { return columns_.empty(); }
  // One line per column, in column order: "<name> holds N number cell(s), the first on line
  // L: leading zeros may have been lost (format the column as text)\n".
  std::string Text(const std::function<std::string(int column)>& name) const;

 private:
  struct Column {
    int count = 0;
    std::int32_t firstLine = 0;
  };
  std::map<int, Column> columns_;
};

// CSV as spreadsheet programs write it: records of comma-separated fields; a field that starts
// with a double quote runs to the next lone quote and may hold commas, doubled quotes (one quote
// each) and line breaks. An unquoted field keeps every byte, quotes included. A record ends at
// LF outside quotes; a CR directly before that LF is not part of it. Any thread.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sheets/sheet_record.h"

// A record whose cells are views: into the text read, or for a quoted cell into the record's
// own storage. Valid until the record is read into again, and while the text lives.
struct CsvRow {
  std::int32_t line = 0;
  std::vector<std::string_view> cells;
  std::string_view problem;  // as SheetRecord::problem
  std::string quoted;        // the texts of the quoted cells, end to end

  // Nothing but spaces in every cell (or no cell): a spreadsheet's blank row.
  bool IsBlank() const;

 private:
  friend class CsvReader;
  struct QuotedCell {
    std::size_t cell, offset, size;
  };
  std::vector<QuotedCell> quotedCells_;
};

// Hands out the records of a text one at a time, numbering them from 1 (a record's number is
// its row in the spreadsheet that saved the file, which is its line unless a quoted cell above
// held a line break). The text must outlive the reader.
class CsvReader {
 public:
  explicit CsvReader(std::string_view text) : rest_(text) {}
  // The next record into record (its cells replaced); false at the end of the text. A record
  // whose quoted cell is never closed gets a problem and holds its line as unquoted cells; the
  // next record starts on the line after it.
  bool Next(SheetRecord& record);
  // The same record as views, without a copy of any unquoted cell.
  bool Next(CsvRow& row);
  // Where the next record starts: the text before it is not read again.
  const char* Position() const { return rest_.data(); }
  // The records read so far: the number of the last one.
  std::int32_t Line() const { return line_; }

 private:
  std::string_view rest_;
  std::int32_t line_ = 0;
  CsvRow copied_;  // the record Next(SheetRecord&) copies, kept for its storage
};

// A cell as a CSV field: in double quotes (each quote doubled) when it holds a comma, a double
// quote, a CR or an LF; as it is otherwise. Every writer of a CSV cell goes through here.
std::string CsvCell(std::string_view cell);
// The cells as one CSV record, without a line end.
std::string CsvRecord(const std::vector<std::string>& cells);

// Splits a line at every comma, with no regard to quotes (the fields as the checks saw them
// before quotes were read): for callers that hold a line and not a record.
std::vector<std::string> SplitAtCommas(std::string_view line);

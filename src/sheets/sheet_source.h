// What a load reads, whatever the file: a CSV file (its bytes turned into CP932 as the user's
// encoding choice says) or the first sheet of a workbook (its cells turned from UTF-8 into
// CP932), walked one row at a time. Any thread; one object per load.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_encoding.h"
#include "sheets/csv.h"
#include "sheets/sheet_record.h"

enum class SheetFormat { kCsv, kXlsx, kOds };

// The open-file chooser's filter for a file the loads read: CSV and workbooks, first all of
// them, then each kind.
inline constexpr const char* kSheetFileFilter =
    "Spreadsheet file|*.csv;*.xlsx;*.ods|CSVfile|*.csv|Workbook|*.xlsx;*.ods||";
// By the file name's extension (any case): ".xlsx", ".ods", anything else is CSV.
SheetFormat SheetFormatOfName(std::string_view path);
const char* SheetFormatName(SheetFormat format);  // "CSV", "xlsx", "ods"

// How the bytes of a CSV file are taken: `auto` tells UTF-8 (a byte-order mark, or valid UTF-8
// with bytes of 0x80 and above) from CP932 (anything else), and stops at a file that reads as
// both; the others say which it is. A workbook's texts are Unicode whatever the choice.
enum class EncodingChoice { kAuto, kCp932, kUtf8 };
// "auto", "cp932" ("shift-jis", "sjis" too) or "utf-8" ("utf8"), any case.
std::optional<EncodingChoice> ParseEncodingChoice(std::string_view text);
const char* EncodingChoiceName(EncodingChoice choice);  // "auto", "cp932", "utf-8"

class SheetSource {
 public:
  // A CSV file's bytes. False when `auto` cannot tell: problem then tells the first cell that
  // reads differently, in both readings, and how to choose (fileName names the file in it).
  // unrepresentable stands for a character CP932 has no bytes for.
  bool TakeCsv(std::string bytes, EncodingChoice choice, char unrepresentable,
               const std::string& fileName, std::string& problem);
  // The rows of a workbook, cells in UTF-8; each cell becomes CP932.
  void TakeWorkbook(std::vector<SheetRecord> rows, char unrepresentable);

  // The next row, numbered as its row in the sheet (a workbook skips rows without a cell).
  bool Next(SheetRecord& record);
  // What the file's texts were read as (a workbook: UTF-8).
  TextEncoding Encoding() const { return encoding_; }
  bool IsWorkbook() const { return workbook_; }
  // Frees what was read (the rows need the room).
  void Release();

  // What is left of a CSV text, cut into at most `parts` pieces of whole records, each of at
  // least smallestPart bytes (the last excepted), for readers on several threads, and the number of
  // the last record read before them (a piece's records are numbered on from the records of the
  // pieces before it). Only a text without a double quote is cut, since each of its lines is a
  // record; another is one piece. Next hands out nothing after this. Nothing for a workbook.
  struct CsvRest {
    std::vector<std::string_view> parts;
    std::int32_t linesRead = 0;
  };
  CsvRest TakeCsvRest(int parts, std::size_t smallestPart);
  // Gives the pages of part that its reader has passed (the text before position) back to the
  // system, so that a large text and the rows read from it are not held in full at once; whole
  // pages inside part only, and only in steps of some megabytes unless partDone. released:
  // the bytes of part given back so far. Different parts of one TakeCsvRest may be released
  // on different threads at once; the text before position must never be read again.
  void ReleaseRead(std::string_view part, const char* position, std::size_t& released,
                   bool partDone) const;

 private:
  void ReleaseReadText();

  bool workbook_ = false;
  TextEncoding encoding_ = TextEncoding::kCp932;
  std::string text_;
  std::optional<CsvReader> csv_;
  std::vector<SheetRecord> rows_;
  std::size_t next_ = 0;
  std::size_t released_ = 0;  // text_ bytes from the start whose pages went back
};

// Reads a workbook's first sheet by its format (kXlsx or kOds).
bool ReadWorkbookSheet(const std::string& path, SheetFormat format, std::vector<SheetRecord>& rows,
                       std::string& error);

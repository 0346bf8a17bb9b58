// Opening a sheet file and the texts about its cells; see sheet_file.h.
#include "config/sheet_file.h"

#include <unistd.h>

#include <filesystem>

#include "config/file_encoding.h"
#include "platform/input_file.h"
#include "platform/registry.h"

EncodingChoice RememberedEncodingChoice() {
  return ParseEncodingChoice(Profile::GetString("ConfigFile", "Encoding", "auto"))
      .value_or(EncodingChoice::kAuto);
}

// Stores the choice by name, which RememberedEncodingChoice parses back at the next Open.
void RememberEncodingChoice(EncodingChoice choice) {
  Profile::WriteString("ConfigFile", "Encoding", EncodingChoiceName(choice));
}

// A CSV file is read whole as bytes and decoded by source; a workbook is parsed into rows first
// and then handed over. The format comes from the path's name alone.
SheetOpen OpenSheetFile(const std::string& path, EncodingChoice choice, SheetSource& source,
                        std::string& problem, std::size_t limit) {
  const SheetFormat format = SheetFormatOfName(path);
  const std::string fileName = std::filesystem::path(path).filename().string();
  if (format == SheetFormat::kCsv) {
    std::string bytes;
    switch (ReadConfigFileText(path, bytes, limit)) {
      case ConfigFileRead::kRead:
        break;
      case ConfigFileRead::kCannotOpen:
        return SheetOpen::kCannotOpen;
      case ConfigFileRead::kTooLarge:
        return SheetOpen::kTooLarge;
    }
    if (!source.TakeCsv(std::move(bytes), choice, kUnrepresentableCharacter, fileName, problem))
      return SheetOpen::kAmbiguous;
    return SheetOpen::kRead;
  }
  // The error_code form reports a missing file through ec instead of throwing.
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  // ec must be tested before the limit: on failure file_size gives the largest possible value,
  // which would otherwise pass for a file that is too large.
  if (ec || !InputFileProblem(path, size).empty()) return SheetOpen::kCannotOpen;
  // Checked before the workbook is parsed; a file of exactly limit bytes is still accepted.
  if (size > limit) return SheetOpen::kTooLarge;
  std::vector<SheetRecord> rows;
  if (!ReadWorkbookSheet(path, format, rows, problem)) {
    // A workbook the system denies us is one that cannot be opened, as for a CSV file.
    if (::access(path.c_str(), R_OK) != 0) return SheetOpen::kCannotOpen;
    return SheetOpen::kNotReadable;
  }
  source.TakeWorkbook(std::move(rows), kUnrepresentableCharacter);
  return SheetOpen::kRead;
}

std::string NotReadableMessage(const std::string& fileName, const std::string& problem) {
  return "File(" + fileName + ") cannot be read: " + problem + "!";
}

// what opens the sentence, so the item "Phone#(item5)" with an error cell gives "Phone#(item5) is
// a formula cell with an error, not text!".
std::string RefusedCellMessage(CellKind kind, const std::string& what) {
  switch (kind) {
    case CellKind::kDateTime:
      return what +
             " is a date or time cell, not text! Format the column as text and type "
             "the value again!";
    case CellKind::kError:
      return what + " is a formula cell with an error, not text!";
    default:
      return what + " is not a text cell!";
  }
}

// The first call for a column creates its entry with count 0 and so sets firstLine; later calls
// only count. Lines must therefore be noted in file order for firstLine to be the lowest.
void NumberCellNotes::Note(int column, std::int32_t line) {
  Column& c = columns_[column];
  if (c.count++ == 0) c.firstLine = line;
}

std::string NumberCellNotes::Text(const std::function<std::string(int column)>& name) const {
  std::string text;
  for (const auto& [column, c] : columns_)
    text += name(column) + " holds " + std::to_string(c.count) +
            (c.count == 1 ? " number cell" : " number cells") + ", the first on line " +
            std::to_string(c.firstLine) +
            ": leading zeros may have been lost (format the column as text)\n";
  return text;
}

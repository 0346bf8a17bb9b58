// SheetSource: the encoding choice, the reading of both files kinds and the walk over rows.
#include "sheets/sheet_source.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "sheets/workbook_reader.h"

namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  // tolower is undefined for negative values, which a plain char above 0x7F may have; hence the
  // unsigned char.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

bool HasHighByte(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// The first cell holding a byte of 0x80 or above, told with its row and column.
std::string FirstDifferingCell(std::string_view bytes, const std::string& fileName) {
  // Splits the bytes before any conversion, so the same cell can be shown both ways: converted
  // from CP932, and as it stands for UTF-8.
  CsvReader reader(bytes);
  SheetRecord record;
  while (reader.Next(record)) {
    for (std::size_t i = 0; i < record.cells.size(); ++i) {
      const std::string& cell = record.cells[i];
      if (!HasHighByte(cell)) continue;
      return "File(" + fileName +
             ") reads as CP932 and as UTF-8, with different characters: "
             "line " +
             std::to_string(record.line) + ", item " + std::to_string(i + 1) + " reads \"" +
             Cp932ToUtf8(cell) + "\" as CP932 and \"" + cell +
             "\" as UTF-8.\nChoose the encoding it was saved in: --encoding cp932 or "
             "--encoding utf-8 (in the window: the encoding chosen with File > Open).";
    }
  }
  return "File(" + fileName + ") reads as CP932 and as UTF-8, with different characters.";
}

}  // namespace

SheetFormat SheetFormatOfName(std::string_view path) {
  const std::string lower = Lower(path);
  const auto endsWith = [&](std::string_view ext) {
    // The size test comes first, or the subtraction would wrap for a name shorter than the
    // extension.
    return lower.size() >= ext.size() &&
           lower.compare(lower.size() - ext.size(), ext.size(), ext) == 0;
  };
  if (endsWith(".xlsx")) return SheetFormat::kXlsx;
  if (endsWith(".ods")) return SheetFormat::kOds;
  return SheetFormat::kCsv;
}

const char* SheetFormatName(SheetFormat format) {
  switch (format) {
    case SheetFormat::kCsv:
      return "CSV";
    case SheetFormat::kXlsx:
      return "xlsx";
    case SheetFormat::kOds:
      return "ods";
  }
  return "CSV";
}

std::optional<EncodingChoice> ParseEncodingChoice(std::string_view text) {
  const std::string lower = Lower(text);
  if (lower == "auto") return EncodingChoice::kAuto;
  if (lower == "cp932" || lower == "shift-jis" || lower == "sjis") return EncodingChoice::kCp932;
  if (lower == "utf-8" || lower == "utf8") return EncodingChoice::kUtf8;
  return std::nullopt;
}

const char* EncodingChoiceName(EncodingChoice choice) {
  switch (choice) {
    case EncodingChoice::kAuto:
      return "auto";
    case EncodingChoice::kCp932:
      return "cp932";
    case EncodingChoice::kUtf8:
      return "utf-8";
  }
  return "auto";
}

bool SheetSource::TakeCsv(std::string bytes, EncodingChoice choice, char unrepresentable,
                          const std::string& fileName, std::string& problem) {
  workbook_ = false;
  const bool bom = bytes.compare(0, kUtf8ByteOrderMark.size(), kUtf8ByteOrderMark) == 0;
  switch (choice) {
    case EncodingChoice::kAuto:
      encoding_ = DetectTextEncoding(bytes);
      // Without a mark, bytes that are valid both ways are the user's to tell.
      if (encoding_ == TextEncoding::kUtf8 && IsCp932(bytes)) {
        problem = FirstDifferingCell(bytes, fileName);
        return false;
      }
      break;
    case EncodingChoice::kCp932:
      encoding_ = TextEncoding::kCp932;
      break;
    case EncodingChoice::kUtf8:
      // The mark is noted even when the user chose UTF-8, so that the conversion is told of it.
      encoding_ = bom ? TextEncoding::kUtf8WithBom : TextEncoding::kUtf8;
      break;
  }
  // The rows are read as CP932 whatever the file was saved in, so only the other encodings are
  // converted.
  if (encoding_ == TextEncoding::kCp932) {
    text_ = std::move(bytes);
  } else {
    text_ = FileTextToCp932(bytes, encoding_, unrepresentable);
    // Gives the original bytes back before the reading starts, so a large file is not held twice;
    // clear() could keep the memory.
    std::string().swap(bytes);
  }
  // The reader works inside text_, so it is made only once text_ is final, and text_ must not
  // change while it is in use.
  csv_.emplace(text_);
  released_ = 0;
  return true;
}

// The cells are converted to CP932 as a CSV file's text is, so whoever calls Next sees one
// encoding for both kinds of file.
void SheetSource::TakeWorkbook(std::vector<SheetRecord> rows, char unrepresentable) {
  workbook_ = true;
  encoding_ = TextEncoding::kUtf8;
  for (SheetRecord& row : rows)
    for (std::string& cell : row.cells) cell = Utf8ToCp932(cell, unrepresentable);
  rows_ = std::move(rows);
  next_ = 0;
}

bool SheetSource::Next(SheetRecord& record) {
  if (!workbook_) {
    if (!csv_ || !csv_->Next(record)) return false;
    ReleaseReadText();
    return true;
  }
  if (next_ >= rows_.size()) return false;
  // The row is moved out, so each can be read only once.
  record = std::move(rows_[next_++]);
  return true;
}

void SheetSource::ReleaseReadText() {
  if (csv_) ReleaseRead(text_, csv_->Position(), released_, false);
}

void SheetSource::ReleaseRead(std::string_view part, const char* position, std::size_t& released,
                              bool partDone) const {
  // Only a text far above the allocator's mapping threshold is a mapping of its own, and only
  // whole pages strictly inside the part are given back: the allocator's bookkeeping around
  // the block and the pages a neighbouring part reads are never touched. The readers only move
  // forward and keep nothing that points before their position; freeing the text unmaps them.
  constexpr std::size_t kLargeText = std::size_t{64} << 20;
  constexpr std::size_t kStep = std::size_t{8} << 20;
  // Tests the whole text and not the part, because the parts are pieces of one allocation.
  if (text_.size() < kLargeText) return;
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto base = reinterpret_cast<std::uintptr_t>(part.data());
  const auto read = reinterpret_cast<std::uintptr_t>(position);
  // Rounds up to a page start beyond the given address: with pages of 4096 bytes, 0x10010 gives
  // 0x11000 and 0x11000 gives 0x12000. The mask relies on a page size that is a power of two.
  const std::uintptr_t from = (base + released + page) & ~(page - 1);
  const std::uintptr_t to = read & ~(page - 1);
  // Waiting for 8 MiB keeps the system calls few; a finished part gives back what is left, however
  // small. The first test also keeps to - from from wrapping.
  if (to <= from || (!partDone && to < from + kStep)) return;
  // After this the pages may read as zeros, so nothing may look at them again. If the call fails,
  // released stays put and a later call tries the same range.
  if (::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED) == 0) released = to - base;
}

// Hands over what Next has not read yet, as views into text_ that hold only until the text is
// released or replaced.
SheetSource::CsvRest SheetSource::TakeCsvRest(int parts, std::size_t smallestPart) {
  CsvRest rest;
  if (workbook_ || !csv_) return rest;
  // The line and position must be taken before the reader is replaced below, which leaves Next
  // nothing to read twice.
  rest.linesRead = csv_->Line();
  const char* begin = csv_->Position();
  const char* end = text_.data() + text_.size();
  csv_.emplace(std::string_view());
  std::string_view left(begin, static_cast<std::size_t>(end - begin));
  if (left.empty()) return rest;
  // A quote may hold a line break, and then a line is not a record: such a text is read whole.
  if (parts <= 1 || left.find('"') != std::string_view::npos) {
    rest.parts.push_back(left);
    return rest;
  }
  // The + 1 keeps the number of pieces within parts: 100 bytes in 3 parts give a size of 34, so
  // 34, 34 and 32 at most. A larger smallestPart gives fewer pieces.
  const std::size_t size =
      std::max(smallestPart, left.size() / static_cast<std::size_t>(parts) + 1);
  while (!left.empty()) {
    std::size_t cut = left.size();
    if (size < left.size()) {
      // Starting at size - 1 lets a line feed that is the piece's last byte count. Each cut falls
      // just after a line feed, so the next piece starts with a whole record; without one, the
      // rest stays together.
      const std::size_t lf = left.find('\n', size - 1);
      if (lf != std::string_view::npos) cut = lf + 1;
    }
    rest.parts.push_back(left.substr(0, cut));
    left.remove_prefix(cut);
  }
  return rest;
}

void SheetSource::Release() {
  // The reader goes first, as it points into the text freed next.
  csv_.reset();
  std::string().swap(text_);
  std::vector<SheetRecord>().swap(rows_);
}

bool ReadWorkbookSheet(const std::string& path, SheetFormat format, std::vector<SheetRecord>& rows,
                       std::string& error) {
  // Every format but ods is read as xlsx, so the caller must not pass kCsv.
  if (format == SheetFormat::kOds) return ReadOdsSheet(path, rows, error);
  return ReadXlsxSheet(path, rows, error);
}

/*
 * Shapes the rows of a pulled file, picks its CSV encoding and puts it on disk. The file is
 * completed inside a fresh private folder and then renamed over the target, so the path shows the
 * old file or the new one, not a half-written one.
 */
#include "app/pull_files.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "config/file_encoding.h"
#include "config/item_table.h"
#include "sheets/csv.h"
#include "sheets/workbook_writer.h"

SheetRows PulledConfigRows(SheetRows rows) {
  SheetRows all;
  all.reserve(rows.size() + 2);
  all.push_back(SplitAtCommas(NumberLineText()));
  all.push_back(SplitAtCommas(HeadingLineText()));
  for (auto& row : rows) all.push_back(std::move(row));
  return all;
}

// The last line needs no "\n", and an empty line still makes a row: "a,b\n\nc" gives three.
SheetRows AddressFileRows(const std::string& text) {
  SheetRows rows;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    rows.push_back(SplitAtCommas(std::string_view(text).substr(at, end - at)));
    at = end + 1;
  }
  return rows;
}

TextEncoding CsvEncodingThatReadsBack(const SheetRows& rows, TextEncoding loaded) {
  const TextEncoding encoding = loaded;
  if (encoding != TextEncoding::kCp932) return encoding;
  // The test runs on the real bytes: the whole text is made in CP932 and must be detected as CP932
  // again.
  return DetectTextEncoding(FleetCsvText(rows, encoding)) == TextEncoding::kCp932
             ? encoding
             : TextEncoding::kUtf8WithBom;
}

bool WritePrivateSheetFile(const std::string& path, const SheetRows& rows, int headingRows,
                           bool withLists, TextEncoding loaded, std::string& error) {
  const std::filesystem::path target(path);
  std::filesystem::path parent = target.parent_path();
  if (parent.empty()) parent = ".";
  std::string folder = (parent / ".telvira-private-XXXXXX").string();
  // mkdtemp fills in the X's in place and gives the folder mode 0700; lying beside the target
  // keeps the rename within one file system.
  if (::mkdtemp(folder.data()) == nullptr) {
    error = "cannot create a file in " + parent.string() + ": " + std::strerror(errno);
    return false;
  }
  // Keeps the target's name, since its extension chooses the format.
  const std::string inside = (std::filesystem::path(folder) / target.filename()).string();
  bool written = WriteFleetFile(inside, rows, headingRows, withLists,
                                CsvEncodingThatReadsBack(rows, loaded), PlaceFile::kReplace, error);
  // The mode is set before the rename, so the file never stands at path with wider rights.
  if (written &&
      (::chmod(inside.c_str(), 0600) != 0 || ::rename(inside.c_str(), path.c_str()) != 0)) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    written = false;
  }
  ::unlink(inside.c_str());
  ::rmdir(folder.c_str());
  return written;
}

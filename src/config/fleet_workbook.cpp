// Fleet files written as workbooks or CSV; see fleet_workbook.h.
#include "config/fleet_workbook.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "config/header_scan.h"
#include "config/item_table.h"
#include "config/time_zones.h"
#include "platform/new_file.h"
#include "sheets/csv.h"
#include "sheets/workbook_file.h"

namespace {

std::vector<std::string> Words(std::span<const Keyword> keywords) {
  std::vector<std::string> words;
  for (const Keyword& k : keywords) words.emplace_back(k.text);
  return words;
}

std::vector<std::string> Numbered(const std::string& prefix, int low, int high) {
  std::vector<std::string> values;
  for (int n = low; n <= high; ++n) values.push_back(prefix + std::to_string(n));
  return values;
}

}  // namespace

std::vector<std::vector<std::string>> ConfigColumnLists() {
  // Sized to all the items first, so the column constants can index it directly and a column not
  // set below keeps an empty list.
  std::vector<std::vector<std::string>> lists(kItemCount);
  lists[col::kUseSipServer] = Words(kEnableDisable);
  lists[col::kDtmfRelay] = Words(kDtmfModes);
  // "Tone1" to "Tone13" pass IsRingTone in this mixed case because the prefix is compared as if
  // upper-cased. The limits repeat the range in kItems and must change with it.
  lists[col::kRingTone] = Numbered("Tone", 1, 13);
  lists[col::kCodec] = Words(kCodecs);
  lists[col::kVad] = Words(kEnableDisable);
  lists[col::kAec] = Words(kEnableDisable);
  // The file holds the zone's number, not its name. PhoneRowOfItems puts in the name only when a
  // row is loaded.
  lists[col::kTimeZone] = Numbered("", 1, kTimeZoneCount);
  lists[col::kUseFdb] = Words(kYesNo);
  lists[col::kUpdateFirmware] = Words(kYesNo);
  return lists;
}

bool FleetWorkbookLayout(const SheetRows& rows, int headingRows, bool withLists,
                         WorkbookLayout& layout, std::string& error) {
  // Clears whatever the caller's layout held. After a false return it holds the rows up to the
  // refused cell and is not fit to be written.
  layout = {};
  layout.headingRows = headingRows;
  layout.rows.reserve(rows.size());
  for (std::size_t r = 0; r < rows.size(); ++r) {
    std::vector<std::string>& cells = layout.rows.emplace_back();
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      if (!IsCp932(rows[r][c])) {
        error = "line " + std::to_string(r + 1) + ", item " + std::to_string(c + 1) +
                " holds bytes that are no CP932 text (choose the file's encoding)";
        return false;
      }
      cells.push_back(Cp932ToUtf8(rows[r][c]));
    }
  }
  if (withLists) layout.columnLists = ConfigColumnLists();
  return true;
}

std::string FleetCsvText(const SheetRows& rows, TextEncoding encoding) {
  std::size_t width = 0;
  for (const auto& row : rows) width = std::max(width, row.size());
  std::string text(FileStart(encoding));
  for (const auto& row : rows) {
    // With a widest row of 29 cells, a row of 3 gets 26 empty ones. An empty row is left out of
    // this, or it would turn into a line of commas. Only short rows are copied.
    if (!row.empty() && row.size() < width) {
      std::vector<std::string> padded = row;
      padded.resize(width);
      text += Cp932ToFileText(CsvRecord(padded), encoding);
    } else {
      text += Cp932ToFileText(CsvRecord(row), encoding);
    }
    text += "\r\n";
  }
  return text;
}

bool WriteFleetFile(const std::string& path, const SheetRows& rows, int headingRows, bool withLists,
                    TextEncoding csvEncoding, PlaceFile place, std::string& error) {
  const SheetFormat format = SheetFormatOfName(path);
  if (format == SheetFormat::kCsv) {
    // Beside the target under another name first, so no cut file ever stands under its name.
    std::string tempError;
    TemporaryWorkbookFile file(path, tempError);
    if (!file.Ok()) {
      error = tempError;
      return false;
    }
    const std::string bytes = FleetCsvText(rows, csvEncoding);
    // There is no O_CREAT: the temporary file must already exist under this name, and the open
    // fails if it does not.
    const int fd = ::open(file.Name().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    const bool written = fd >= 0 && WriteAllBytes(fd, bytes);
    // The close runs even after a failed write, so the descriptor is not leaked, and its own
    // failure counts too, since some write errors are reported only there.
    const bool closed = fd >= 0 && ::close(fd) == 0;
    if (!written || !closed) {
      error = "cannot write " + path;
      return false;
    }
    return file.Place(place, error);
  }
  WorkbookLayout layout;
  // Cells are checked before either workbook writer is called, so a bad cell leaves the target
  // untouched.
  if (!FleetWorkbookLayout(rows, headingRows, withLists, layout, error)) return false;
  return format == SheetFormat::kXlsx ? WriteXlsxFile(path, layout, place, error)
                                      : WriteOdsFile(path, layout, place, error);
}

int ConfigHeaderRows(const SheetRows& rows) {
  // HeaderScan keeps views of both texts. They are function statics, so they outlive the scan.
  HeaderScan scan(NumberLineText(), HeadingLineText());
  for (std::size_t r = 0; r < rows.size(); ++r) {
    SheetRecord record;
    record.cells = rows[r];
    // The scan searches for whole header lines, so the row's cells are joined again first. A
    // number line in rows[0] and the heading line in rows[1] give 2.
    if (scan.Feed(record.Joined())) return static_cast<int>(r + 1);
  }
  return 0;
}

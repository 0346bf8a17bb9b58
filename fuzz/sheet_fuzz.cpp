// The bytes of a spreadsheet file through the sheet readers: as an .xlsx and as an .ods
// workbook (libzip and expat under them, the cell and repeat handling here), and as CSV, whose
// records must read back the same after the writer's quoting.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "platform/text_file.h"
#include "scratch_folder.h"
#include "sheets/csv.h"
#include "sheets/workbook_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::filesystem::path file = ScratchFolder() / "sheet";
  if (!WriteBinaryFile(file, bytes)) std::abort();
  std::vector<SheetRecord> rows;
  std::string error;
  for (bool ods : {false, true}) {
    rows.clear();
    const bool read =
        ods ? ReadOdsSheet(file.string(), rows, error) : ReadXlsxSheet(file.string(), rows, error);
    if (!read) continue;
    std::int32_t last = 0;
    for (const SheetRecord& row : rows) {
      // Rows come in order, each with a cell, within a sheet's size.
      if (row.line <= last || row.cells.empty() || row.cells.size() != row.kinds.size())
        __builtin_trap();
      last = row.line;
    }
  }
  CsvReader reader(bytes);
  SheetRecord record;
  while (reader.Next(record)) {
    if (!record.problem.empty()) continue;
    const std::string written = CsvRecord(record.cells) + "\n";
    CsvReader again(written);
    SheetRecord back;
    if (!again.Next(back) || back.cells != record.cells) __builtin_trap();
  }
  return 0;
}

// Reading the data lines of a load; see phone_lines.h.
#include "config/phone_lines.h"

#include <array>
#include <atomic>
#include <string_view>

#include "config/insert_phone_row.h"
#include "config/item_table.h"
#include "config/split_config_line.h"
#include "platform/parallel_tasks.h"
#include "sheets/csv.h"
#include "sheets/sheet_source.h"

namespace {

// The items the phone takes as text, where a number cell of a workbook has lost what the text
// held (Phone#, digest ID, password).
constexpr int kTextItemColumns[] = {col::kPhoneNumber, col::kDigestId, col::kDigestPassword};
// Pieces per core: a piece that reads slowly (its lines are refused, its cores are busy with
// something else) then holds up no other core for long.
constexpr int kPartsPerCore = 4;
// A smaller text is not worth cutting.
constexpr std::size_t kSmallestPart = std::size_t{1} << 20;

// The first cell of the row's items that is a date, time or error cell, or -1.
int FirstRefusedCell(const SheetRecord& record) {
  for (std::size_t i = 0; i < record.kinds.size() && i < kItemCount; ++i)
    if (record.kinds[i] == CellKind::kDateTime || record.kinds[i] == CellKind::kError)
      return static_cast<int>(i);
  return -1;
}

// One line's cells: a packed row into lines when the field checks take them, else a refusal.
// True when accepted.
// forbiddenPossible as CheckConfigCells takes it.
bool TakeCells(std::span<const std::string_view> cells, std::int32_t line, PhoneLines& lines,
               bool forbiddenPossible = true) {
  std::array<std::string_view, kItemCount> items;
  std::string message;
  int item = 0;
  if (CheckConfigCells(cells, items, message, &item, forbiddenPossible) != 0) {
    lines.refused.push_back({line, item, std::move(message)});
    return false;
  }
  if (lines.stores.empty()) lines.stores.emplace_back();
  lines.rows.push_back(PhoneTable::PackedRow::Pack(PhoneRowOfItems(items), lines.stores.back()));
  lines.rowLines.push_back(line);
  return true;
}

// One piece of a CSV text, its records numbered from 1.
PhoneLines ReadCsvPart(const SheetSource& source, std::string_view part, std::int32_t& records) {
  PhoneLines lines;
  CsvReader reader(part);
  CsvRow row;
  std::size_t released = 0;
  const char* recordStart = reader.Position();
  while (reader.Next(row)) {
    // Every byte of every cell lies in the record's text (a quoted cell drops quotes only): a
    // record without a forbidden character anywhere needs no look at each cell for one.
    const char* recordEnd = reader.Position();
    const bool forbiddenPossible = HoldsForbiddenCharacter(
        std::string_view(recordStart, static_cast<std::size_t>(recordEnd - recordStart)));
    recordStart = recordEnd;
    // A spreadsheet saves a row it considers used but that holds nothing as commas only, and
    // a stray space leaves a row that looks empty: neither is a phone.
    if (!row.IsBlank()) {
      if (!row.problem.empty())
        lines.refused.push_back({row.line, 0, std::string(row.problem)});
      else
        TakeCells(row.cells, row.line, lines, forbiddenPossible);
    }
    source.ReleaseRead(part, reader.Position(), released, false);
  }
  source.ReleaseRead(part, reader.Position(), released, true);
  records = reader.Line();
  return lines;
}

// The pieces' lines one after the other, each piece's lines numbered on from the lines of the
// pieces before it (linesBefore: the lines before the first piece; records: each piece's).
PhoneLines Joined(std::vector<PhoneLines> parts, const std::vector<std::int32_t>& records,
                  std::int32_t linesBefore) {
  if (parts.size() == 1 && linesBefore == 0) return std::move(parts.front());
  PhoneLines lines;
  std::size_t rows = 0;
  for (const PhoneLines& part : parts) rows += part.rows.size();
  lines.rows.reserve(rows);
  lines.rowLines.reserve(rows);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    PhoneLines& part = parts[i];
    for (auto& row : part.rows) lines.rows.push_back(std::move(row));
    std::vector<PhoneTable::PackedRow>().swap(part.rows);
    for (auto& store : part.stores) lines.stores.push_back(std::move(store));
    for (std::int32_t line : part.rowLines) lines.rowLines.push_back(linesBefore + line);
    for (RefusedLine& refused : part.refused) {
      refused.line += linesBefore;
      lines.refused.push_back(std::move(refused));
    }
    linesBefore += records[i];
  }
  return lines;
}

PhoneLines ReadCsvLines(SheetSource& source,
                        const std::function<void(int done, int total)>& partDone) {
  const int cores = UsableCores();
  const SheetSource::CsvRest rest = source.TakeCsvRest(cores * kPartsPerCore, kSmallestPart);
  std::vector<PhoneLines> parts(rest.parts.size());
  std::vector<std::int32_t> records(rest.parts.size(), 0);
  std::atomic<int> done{0};
  const int total = static_cast<int>(parts.size());
  RunParallel(total, cores, [&](int i) {
    const auto at = static_cast<std::size_t>(i);
    parts[at] = ReadCsvPart(source, rest.parts[at], records[at]);
    if (partDone) partDone(++done, total);
  });
  return Joined(std::move(parts), records, rest.linesRead);
}

PhoneLines ReadWorkbookLines(SheetSource& source) {
  PhoneLines lines;
  SheetRecord record;
  std::vector<std::string_view> cells;
  while (source.Next(record)) {
    const std::int32_t line = record.line;
    if (record.IsBlank()) continue;
    const int refused = FirstRefusedCell(record);
    if (!record.problem.empty()) {
      lines.refused.push_back({line, 0, record.problem});
    } else if (refused >= 0) {
      lines.refused.push_back(
          {line, refused + 1,
           RefusedCellMessage(record.Kind(static_cast<std::size_t>(refused)), ItemName(refused))});
    } else {
      cells.assign(record.cells.begin(), record.cells.end());
      if (TakeCells(cells, line, lines))
        for (int column : kTextItemColumns)
          if (record.Kind(static_cast<std::size_t>(column)) == CellKind::kNumber)
            lines.numberCells.Note(column, line);
    }
  }
  return lines;
}

}  // namespace

std::string ItemName(int column) {
  return std::string(kItems[column].title) + "(item" + std::to_string(column + 1) + ")";
}

PhoneLines ReadPhoneLines(SheetSource& source,
                          const std::function<void(int done, int total)>& partDone) {
  return source.IsWorkbook() ? ReadWorkbookLines(source) : ReadCsvLines(source, partDone);
}

// CSV records in and out; see csv.h.
#include "sheets/csv.h"

namespace {

// The line that starts rest, without its LF (and the CR before it); rest moves past it.
std::string_view TakeLine(std::string_view& rest) {
  const std::size_t lf = rest.find('\n');
  std::string_view line = rest.substr(0, lf);
  rest.remove_prefix(lf == std::string_view::npos ? rest.size() : lf + 1);
  if (!line.empty() && line.back() == '\r' && lf != std::string_view::npos) line.remove_suffix(1);
  return line;
}

void SplitInto(std::string_view line, std::vector<std::string>& cells) {
  cells.clear();
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = line.find(',', start);
    cells.emplace_back(line.substr(start, comma - start));
    if (comma == std::string_view::npos) return;
    start = comma + 1;
  }
}

}  // namespace

bool CsvReader::Next(SheetRecord& record) {
  if (rest_.empty()) return false;
  record.line = ++line_;
  record.kinds.clear();
  record.problem.clear();
  record.cells.clear();
  const std::string_view start = rest_;
  std::string_view p = rest_;
  std::string cell;
  while (true) {
    cell.clear();
    if (!p.empty() && p.front() == '"') {
      // A quoted field: up to the quote that is not doubled.
      p.remove_prefix(1);
      bool closed = false;
      while (!p.empty()) {
        const std::size_t quote = p.find('"');
        if (quote == std::string_view::npos) break;
        cell.append(p.substr(0, quote));
        p.remove_prefix(quote + 1);
        if (!p.empty() && p.front() == '"') {
          cell.push_back('"');
          p.remove_prefix(1);
          continue;
        }
        closed = true;
        break;
      }
      if (!closed) {
        // Read the line as it stands and go on after it, so one stray quote costs one row.
        rest_ = start;
        SplitInto(TakeLine(rest_), record.cells);
        record.problem = "A cell that starts with a double quote is not closed by one!";
        return true;
      }
      // Whatever follows the closing quote up to the field's end belongs to the cell, as a
      // spreadsheet program reads it.
    }
    std::size_t end = 0;
    while (end < p.size() && p[end] != ',' && p[end] != '\n') ++end;
    std::string_view tail = p.substr(0, end);
    const bool lineEnds = end == p.size() || p[end] == '\n';
    if (lineEnds && !tail.empty() && tail.back() == '\r' && end < p.size()) tail.remove_suffix(1);
    cell.append(tail);
    record.cells.push_back(std::move(cell));
    if (lineEnds) {
      p.remove_prefix(end == p.size() ? end : end + 1);
      break;
    }
    p.remove_prefix(end + 1);
  }
  // The quoted cells' line breaks count as the lines they take in the file; the record's number
  // counts rows, so only the reader's own count moves.
  rest_ = p;
  return true;
}

std::string CsvCell(std::string_view cell) {
  if (cell.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(cell);
  std::string quoted = "\"";
  for (char c : cell) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

std::string CsvRecord(const std::vector<std::string>& cells) {
  std::string line;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) line += ',';
    line += CsvCell(cells[i]);
  }
  return line;
}

std::vector<std::string> SplitAtCommas(std::string_view line) {
  std::vector<std::string> cells;
  SplitInto(line, cells);
  return cells;
}

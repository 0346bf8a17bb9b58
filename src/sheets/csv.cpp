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

template <typename Cell>
void SplitInto(std::string_view line, std::vector<Cell>& cells) {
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

bool CsvRow::IsBlank() const {
  for (std::string_view cell : cells)
    if (cell.find_first_not_of(' ') != std::string_view::npos) return false;
  return true;
}

bool CsvReader::Next(SheetRecord& record) {
  CsvRow& row = copied_;
  if (!Next(row)) return false;
  record.line = row.line;
  record.kinds.clear();
  record.problem.assign(row.problem);
  record.cells.assign(row.cells.begin(), row.cells.end());
  return true;
}

bool CsvReader::Next(CsvRow& row) {
  if (rest_.empty()) return false;
  row.line = ++line_;
  row.problem = {};
  row.cells.clear();
  row.quoted.clear();
  row.quotedCells_.clear();
  const std::string_view start = rest_;
  std::string_view p = rest_;
  // Where the line that p is in ends (the size of p when it is the text's last): a field ends
  // at the first comma before it. Found again only after a quoted cell ran past it.
  std::size_t lineEnd = p.find('\n');
  if (lineEnd == std::string_view::npos) lineEnd = p.size();
  const char* lineEndAt = p.data() + lineEnd;
  while (true) {
    const bool quoted = !p.empty() && p.front() == '"';
    const std::size_t offset = row.quoted.size();
    if (quoted) {
      // A quoted field: up to the quote that is not doubled.
      p.remove_prefix(1);
      bool closed = false;
      while (!p.empty()) {
        const std::size_t quote = p.find('"');
        if (quote == std::string_view::npos) break;
        row.quoted.append(p.substr(0, quote));
        p.remove_prefix(quote + 1);
        if (!p.empty() && p.front() == '"') {
          row.quoted.push_back('"');
          p.remove_prefix(1);
          continue;
        }
        closed = true;
        break;
      }
      if (!closed) {
        // Read the line as it stands and go on after it, so one stray quote costs one row.
        rest_ = start;
        row.quoted.clear();
        row.quotedCells_.clear();
        SplitInto(TakeLine(rest_), row.cells);
        row.problem = "A cell that starts with a double quote is not closed by one!";
        return true;
      }
      // Whatever follows the closing quote up to the field's end belongs to the cell, as a
      // spreadsheet program reads it.
      if (p.data() > lineEndAt) {
        lineEnd = p.find('\n');
        if (lineEnd == std::string_view::npos) lineEnd = p.size();
        lineEndAt = p.data() + lineEnd;
      }
    }
    // Cells are a few bytes long: a plain loop finds the comma sooner than a library call.
    const char* comma = p.data();
    while (comma != lineEndAt && *comma != ',') ++comma;
    const auto end = static_cast<std::size_t>(comma - p.data());
    std::string_view tail = p.substr(0, end);
    const bool lineEnds = end == p.size() || p[end] == '\n';
    if (lineEnds && !tail.empty() && tail.back() == '\r' && end < p.size()) tail.remove_suffix(1);
    if (quoted) {
      row.quoted.append(tail);
      row.quotedCells_.push_back({row.cells.size(), offset, row.quoted.size() - offset});
      row.cells.emplace_back();
    } else {
      row.cells.push_back(tail);
    }
    if (lineEnds) {
      p.remove_prefix(end == p.size() ? end : end + 1);
      break;
    }
    p.remove_prefix(end + 1);
  }
  // The quoted texts no longer move.
  for (const CsvRow::QuotedCell& q : row.quotedCells_)
    row.cells[q.cell] = std::string_view(row.quoted).substr(q.offset, q.size);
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

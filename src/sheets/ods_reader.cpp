// The first table of an .ods file's content part. A cell's text is its paragraphs joined by
// line breaks, with the spaces, tabs and line breaks the format writes as elements; its value
// type tells a number, date or time from a text. Repeated rows and cells are expanded only
// where they hold something, so the empty rest of a sheet costs nothing.
#include <cstdlib>

#include "sheets/sheet_builder.h"
#include "sheets/workbook_reader.h"
#include "sheets/zip_xml.h"

namespace {

// A missing, unreadable or below-1 count gives 1 (atoll returns 0 for text that is no number), so
// each row and cell moves the position on by at least one.
std::int64_t Repeats(const char** attributes, std::string_view name) {
  const char* value = FindAttribute(attributes, name);
  if (!value) return 1;
  const long long n = std::atoll(value);
  return n < 1 ? 1 : n;
}

// Driven by the parser's events: text gathers in text_ while a cell's paragraph is open, EndCell
// turns it into an entry of rowCells_, and EndRow hands the finished row to the builder as often
// as the row repeats. The depth counters decide which events count at all.
class ContentReader : public XmlHandler {
 public:
  void StartElement(std::string_view name, const char** attributes) override {
    if (name == "table") {
      // A table nested in a cell raises the depth to 2, and the tests for depth 1 then skip all it
      // holds, so its rows cannot be mixed into the outer ones.
      ++tableDepth_;
      return;
    }
    if (tableDepth_ != 1) return;
    // A comment attached to a cell has paragraphs of its own, which would otherwise be joined to
    // the cell's text. Only nested annotations are counted, to find the matching end.
    if (annotationDepth_ > 0) {
      if (name == "annotation") ++annotationDepth_;
      return;
    }
    if (name == "table-row") {
      rowRepeats_ = Repeats(attributes, "number-rows-repeated");
      rowCells_.clear();
      column_ = 0;
    } else if (name == "table-cell" || name == "covered-table-cell") {
      StartCell(attributes);
    } else if (name == "annotation") {
      annotationDepth_ = 1;
    } else if (inCell_ && name == "p") {
      // Paragraphs "a", "" and "b" give "a", an empty line and "b": the break goes before each
      // paragraph but the first.
      if (paragraphs_++ > 0) text_ += '\n';
      inParagraph_ = true;
    } else if (inParagraph_ && name == "s") {
      // The cap keeps one element with a huge count from growing the text without bound.
      text_.append(static_cast<std::size_t>(
                       std::min<std::int64_t>(Repeats(attributes, "c"), kMaxSheetColumns)),
                   ' ');
    } else if (inParagraph_ && name == "tab") {
      text_ += '\t';
    } else if (inParagraph_ && name == "line-break") {
      text_ += '\n';
    }
  }

  void EndElement(std::string_view name) override {
    if (name == "table") {
      if (--tableDepth_ == 0) done = true;
      return;
    }
    if (tableDepth_ != 1) return;
    if (annotationDepth_ > 0) {
      if (name == "annotation") --annotationDepth_;
      return;
    }
    if (name == "p") inParagraph_ = false;
    if (name == "table-cell" || name == "covered-table-cell") EndCell();
    if (name == "table-row") EndRow();
  }

  void Characters(std::string_view text) override {
    if (inParagraph_ && annotationDepth_ == 0 && tableDepth_ == 1) text_.append(text);
  }

  SheetBuilder builder;

 private:
  struct Cell {
    std::int64_t column;
    std::int64_t repeats;
    std::string text;
    CellKind kind;
  };

  void StartCell(const char** attributes) {
    inCell_ = true;
    paragraphs_ = 0;
    text_.clear();
    cellRepeats_ = Repeats(attributes, "number-columns-repeated");
    kind_ = CellKind::kText;
    value_.clear();
    // The standard value type, and the extension's, which tells an error that the standard
    // one calls a text.
    std::string_view type, extensionType;
    // Attributes come as name and value pairs ended by a null. A name is its namespace, the byte
    // 0x01 and the local name, so value-type can be told apart by namespace.
    for (const char** a = attributes; a && *a; a += 2) {
      const std::string_view full(a[0]);
      const std::size_t separator = full.rfind('\x01');
      if (separator == std::string_view::npos) continue;
      const std::string_view space = full.substr(0, separator);
      const std::string_view local = full.substr(separator + 1);
      const bool office = space.find(":office:") != std::string_view::npos;
      if (local == "value-type" && office) type = a[1];
      if (local == "value-type" && space.find("calcext") != std::string_view::npos)
        extensionType = a[1];
      if (local == "value" && office) value_ = a[1];
    }
    if (type == "float" || type == "percentage" || type == "currency") {
      kind_ = CellKind::kNumber;
    } else if (type == "date" || type == "time") {
      kind_ = CellKind::kDateTime;
    }
    if (extensionType == "error") kind_ = CellKind::kError;
  }

  void EndCell() {
    inCell_ = false;
    // A number comes from its value attribute, not from the text shown: a cell showing "1,234.50"
    // with the value 1234.5 gives "1234.5".
    std::string text =
        kind_ == CellKind::kNumber && !value_.empty() ? NumberCellText(value_) : std::move(text_);
    if (!text.empty() || kind_ != CellKind::kText)
      rowCells_.push_back(Cell{column_, cellRepeats_, std::move(text), kind_});
    // Moves on even when nothing was kept, so the cells after a gap keep their true columns.
    column_ += cellRepeats_;
  }

  void EndRow() {
    // row_ is the last row passed: with row_ 4 and a repeat of 3, the cells go to rows 5 to 7. It
    // advances before the empty test, so skipped rows still count.
    const std::int64_t first = row_ + 1;
    row_ += rowRepeats_;
    if (rowCells_.empty()) return;
    for (std::int64_t r = first; r <= row_; ++r) {
      for (const Cell& cell : rowCells_)
        for (std::int64_t i = 0; i < cell.repeats; ++i)
          if (!builder.Put(r, cell.column + i, cell.text, cell.kind)) {
            // The first refused cell ends the expansion, so a huge repeat count stops at the
            // builder's limits.
            refusal = builder.Refusal();
            return;
          }
    }
  }

  int tableDepth_ = 0;
  int annotationDepth_ = 0;
  std::int64_t row_ = 0;
  std::int64_t rowRepeats_ = 1;
  std::vector<Cell> rowCells_;
  std::int64_t column_ = 0;
  std::int64_t cellRepeats_ = 1;
  bool inCell_ = false;
  bool inParagraph_ = false;
  int paragraphs_ = 0;
  std::string text_;
  std::string value_;
  CellKind kind_ = CellKind::kText;
};

}  // namespace

bool ReadOdsSheet(const std::string& path, std::vector<SheetRecord>& rows, std::string& error) {
  ZipPackage package;
  if (!package.Open(path, error)) return false;
  ContentReader content;
  if (!package.Parse("content.xml", content, error)) return false;
  // rows is replaced only after the whole part has parsed.
  rows = content.builder.Take();
  return true;
}

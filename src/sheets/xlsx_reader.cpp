// The first worksheet of an .xlsx file: the workbook names it, its relationships give its part,
// the shared strings hold most texts and the styles tell a date from a number.
#include <cstdlib>
#include <map>
#include <set>

#include "sheets/sheet_builder.h"
#include "sheets/workbook_reader.h"
#include "sheets/zip_xml.h"

namespace {

// Characters a text of the file cannot hold are written "_xHHHH_" ("_x000D_" for CR, "_x005F_"
// for an underscore).
void AppendUtf8(std::string& out, unsigned code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    // Three bytes carry 4, 6 and 6 bits: 0x3042 becomes E3 81 82.
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

std::string DecodeEscapes(const std::string& text) {
  if (text.find("_x") == std::string::npos) return text;
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // An escape is seven characters, so the closing underscore sits at i + 6 and must still lie
    // inside the text; anything shorter is copied as it stands.
    if (text.compare(i, 2, "_x") == 0 && i + 6 < text.size() && text[i + 6] == '_') {
      const std::string hex = text.substr(i + 2, 4);
      char* end = nullptr;
      const unsigned long code = std::strtoul(hex.c_str(), &end, 16);
      // strtoul stops at the first character it cannot use, so an end after the fourth means the
      // whole group was taken as the number.
      if (end == hex.c_str() + 4) {
        AppendUtf8(out, static_cast<unsigned>(code));
        // The loop's own ++i steps over the seventh character. What follows is not joined to the
        // decoded character again: "_x005F_x000D_" gives an underscore and then the plain text
        // "x000D_", so an escaped escape comes out as "_x000D_".
        i += 6;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// The target of a relationship, as a part name: relative to the folder of the part that
// names it, or from the package's root when it starts with "/".
std::string PartName(const std::string& folder, const std::string& target) {
  // Names in the zip have no leading slash, so "/xl/styles.xml" becomes "xl/styles.xml", while
  // "styles.xml" named from folder "xl/" gives the same part.
  if (!target.empty() && target[0] == '/') return target.substr(1);
  return folder + target;
}

// A relationships part: its targets by id, and the first target of each type.
class RelationshipsReader : public XmlHandler {
 public:
  void StartElement(std::string_view name, const char** attributes) override {
    if (name != "Relationship") return;
    const char* id = FindAttribute(attributes, "Id");
    const char* type = FindAttribute(attributes, "Type");
    const char* target = FindAttribute(attributes, "Target");
    if (!target) return;
    if (id) byId[id] = target;
    if (type) {
      std::string_view t(type);
      const std::size_t slash = t.rfind('/');
      // A type is a long URI; only what follows its last slash is the key, such as "styles" or
      // "sharedStrings", so the strict and the transitional URIs are found alike. emplace leaves
      // an entry that exists alone, which keeps the first target.
      byType.emplace(std::string(t.substr(slash == std::string_view::npos ? 0 : slash + 1)),
                     target);
    }
  }
  void EndElement(std::string_view) override {}
  void Characters(std::string_view) override {}

  std::map<std::string, std::string> byId;
  std::map<std::string, std::string> byType;
};

// The workbook part: the relationship id of its first sheet.
class WorkbookReader : public XmlHandler {
 public:
  void StartElement(std::string_view name, const char** attributes) override {
    if (name != "sheet") return;
    // This is the relationship's id ("r:id" in the file), found by its local name; the sheet's own
    // "sheetId" is another attribute and does not match.
    if (const char* id = FindAttribute(attributes, "id")) firstSheetId = id;
    // The first <sheet> is the only one wanted, so the parse ends here.
    done = true;
  }
  void EndElement(std::string_view) override {}
  void Characters(std::string_view) override {}

  std::string firstSheetId;
};

// The shared strings: each <si> is its <t> texts, runs included, phonetic readings (<rPh>) not.
class SharedStringsReader : public XmlHandler {
 public:
  void StartElement(std::string_view name, const char**) override {
    if (name == "si") current_.clear();
    if (name == "rPh") inPhonetic_ = true;
    if (name == "t" && !inPhonetic_) inText_ = true;
  }
  void EndElement(std::string_view name) override {
    if (name == "t") inText_ = false;
    if (name == "rPh") inPhonetic_ = false;
    // Escapes are decoded once the string is complete, because expat may hand over one text in
    // several pieces. A string without text is stored too: cells refer to strings by position, and
    // a gap would shift all later ones.
    if (name == "si") strings.push_back(DecodeEscapes(current_));
  }
  void Characters(std::string_view text) override {
    if (inText_) current_.append(text);
  }

  std::vector<std::string> strings;

 private:
  std::string current_;
  bool inText_ = false;
  bool inPhonetic_ = false;
};

// The built-in number formats that show a date or a time (including those of East Asian
// locales).
bool IsBuiltInDateFormat(long id) {
  // These ids are understood without a format code in the file, so they have to be known by
  // number; both ends of each range belong to it.
  return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
         (id >= 50 && id <= 58) || (id >= 71 && id <= 81);
}

// A format code shows a date or time when, outside quoted texts, escaped characters and
// [bracketed] parts other than elapsed time, it holds a day, month, year, hour or second code.
bool IsDateFormatCode(std::string_view code) {
  // Examples: "General" and "0.00" hold none of the letters and give false, 0"d" hides its letter
  // in quotes and gives false, "yyyy-mm-dd" is settled by its first letter.
  bool quoted = false;
  for (std::size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    if (c == '"') {
      quoted = !quoted;
      continue;
    }
    if (quoted) continue;
    // Each of these takes the next character as a literal, a width to leave free or a filler, so a
    // letter there is no date code: "0_d" is a number format.
    if (c == '\\' || c == '_' || c == '*') {
      ++i;
      continue;
    }
    if (c == '[') {
      const std::size_t close = code.find(']', i);
      if (close == std::string_view::npos) return false;
      const std::string_view inside = code.substr(i + 1, close - i - 1);
      // "[h]:mm" counts hours past 24 and is a time; "[Red]0.00" starts with another letter, so
      // the part is skipped up to its bracket.
      if (!inside.empty() && (inside[0] == 'h' || inside[0] == 'H' || inside[0] == 'm' ||
                              inside[0] == 'M' || inside[0] == 's' || inside[0] == 'S'))
        return true;
      i = close;
      continue;
    }
    switch (c) {
      case 'd':
      case 'D':
      case 'm':
      case 'M':
      case 'y':
      case 'Y':
      case 'h':
      case 'H':
      case 's':
      case 'S':
        return true;
      default:
        break;
    }
  }
  return false;
}

// The styles part: for each cell style (index into cellXfs), whether it shows a date or time.
class StylesReader : public XmlHandler {
 public:
  void StartElement(std::string_view name, const char** attributes) override {
    if (name == "numFmt") {
      const char* id = FindAttribute(attributes, "numFmtId");
      const char* code = FindAttribute(attributes, "formatCode");
      if (id && code && IsDateFormatCode(code)) dateFormats_.insert(std::atol(id));
    }
    if (name == "cellXfs") inCellXfs_ = true;
    // The <xf> elements under cellStyleXfs are passed over: a cell's style number counts those in
    // cellXfs only, and one entry too many would shift the rest.
    if (name == "xf" && inCellXfs_) {
      const char* id = FindAttribute(attributes, "numFmtId");
      const long format = id ? std::atol(id) : 0;
      // The look-up relies on the format codes having been read already; the styles part lists
      // numFmts ahead of cellXfs.
      dateStyles.push_back(IsBuiltInDateFormat(format) || dateFormats_.count(format) > 0);
    }
  }
  void EndElement(std::string_view name) override {
    if (name == "cellXfs") inCellXfs_ = false;
  }
  void Characters(std::string_view) override {}

  std::vector<bool> dateStyles;

 private:
  std::set<long> dateFormats_;
  bool inCellXfs_ = false;
};

// The worksheet's cells.
class WorksheetReader : public XmlHandler {
 public:
  WorksheetReader(const std::vector<std::string>& strings, const std::vector<bool>& dateStyles)
      : strings_(strings), dateStyles_(dateStyles) {}

  void StartElement(std::string_view name, const char** attributes) override {
    if (name == "row") {
      const char* r = FindAttribute(attributes, "r");
      // Rows count from 1. A row without a number follows the one before it, and the first such
      // row becomes 1 because row_ starts at 0.
      row_ = r ? std::atoll(r) : row_ + 1;
      column_ = -1;
    } else if (name == "c") {
      const char* r = FindAttribute(attributes, "r");
      const std::int64_t column = r ? ColumnOfReference(r) : column_ + 1;
      // A cell without a usable reference goes right of the one before it: after column 3 comes 4,
      // and at the start of a row -1 + 1 gives 0.
      column_ = column < 0 ? column_ + 1 : column;
      const char* t = FindAttribute(attributes, "t");
      type_ = t ? t : "n";
      const char* s = FindAttribute(attributes, "s");
      const long style = s ? std::atol(s) : 0;
      // A style number outside the table counts as no date, so a file without styles still reads.
      dateStyle_ = style >= 0 && static_cast<std::size_t>(style) < dateStyles_.size() &&
                   dateStyles_[static_cast<std::size_t>(style)];
      value_.clear();
      inline_.clear();
    } else if (name == "v") {
      inValue_ = true;
    } else if (name == "is") {
      inInline_ = true;
    } else if (name == "rPh") {
      inPhonetic_ = true;
    } else if (name == "t" && inInline_ && !inPhonetic_) {
      inInlineText_ = true;
    }
  }

  void EndElement(std::string_view name) override {
    if (name == "v") inValue_ = false;
    if (name == "t") inInlineText_ = false;
    if (name == "rPh") inPhonetic_ = false;
    if (name == "is") inInline_ = false;
    // Only now is the value whole: the type and style came with the start tag, the text came later
    // and perhaps in pieces.
    if (name == "c") PutCell();
    // Nothing after the cells is needed, so the rest of the part is neither unpacked nor parsed.
    if (name == "sheetData") done = true;
  }

  void Characters(std::string_view text) override {
    // A formula's own text (<f>) arrives with both flags off and is dropped; the cell gives the
    // result stored in its <v>.
    if (inValue_) value_.append(text);
    if (inInlineText_) inline_.append(text);
  }

  SheetBuilder builder;

 private:
  void PutCell() {
    std::string text;
    CellKind kind = CellKind::kText;
    if (type_ == "s") {
      // The value is a position in the shared strings, counted from 0; one past the end leaves the
      // text empty.
      const long index = std::atol(value_.c_str());
      if (index >= 0 && static_cast<std::size_t>(index) < strings_.size())
        text = strings_[static_cast<std::size_t>(index)];
    } else if (type_ == "inlineStr") {
      text = DecodeEscapes(inline_);
    } else if (type_ == "str") {
      text = DecodeEscapes(value_);
    } else if (type_ == "b") {
      text = value_ == "1" ? "TRUE" : "FALSE";
    } else if (type_ == "e") {
      text = value_;
      kind = CellKind::kError;
    } else if (type_ == "d") {
      text = value_;
      kind = CellKind::kDateTime;
    } else if (!value_.empty()) {
      text = NumberCellText(value_);
      // The file stores a date as a plain number, so only the cell's style can tell the two apart.
      kind = dateStyle_ ? CellKind::kDateTime : CellKind::kNumber;
    }
    // A refusal set here stops the parse, and ZipPackage::Parse returns it as the error.
    if (!builder.Put(row_, column_, std::move(text), kind)) refusal = builder.Refusal();
  }

  const std::vector<std::string>& strings_;
  // Both tables are held by reference, so they must outlive the parse of the worksheet.
  const std::vector<bool>& dateStyles_;
  std::int64_t row_ = 0;
  std::int64_t column_ = -1;
  std::string type_;
  bool dateStyle_ = false;
  std::string value_;
  std::string inline_;
  bool inValue_ = false;
  bool inInline_ = false;
  bool inInlineText_ = false;
  bool inPhonetic_ = false;
};

std::string FolderOf(const std::string& part) {
  const std::size_t slash = part.rfind('/');
  // The slash stays on the folder so that names can be appended directly: "xl/workbook.xml" gives
  // "xl/", a part in the root gives an empty string.
  return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

std::string RelationshipsOf(const std::string& part) {
  // For "xl/workbook.xml" this is "xl/_rels/workbook.xml.rels".
  return FolderOf(part) + "_rels/" + part.substr(FolderOf(part).size()) + ".rels";
}

}  // namespace

// Follows the package's links from the root to the workbook, then to its first sheet. Shared
// strings and styles are read before the sheet because PutCell resolves each cell at once. rows is
// assigned only when all of it succeeded.
bool ReadXlsxSheet(const std::string& path, std::vector<SheetRecord>& rows, std::string& error) {
  ZipPackage package;
  if (!package.Open(path, error)) return false;

  RelationshipsReader root;
  // The usual place, kept unless the root relationships could be read and name another.
  std::string workbookPart = "xl/workbook.xml";
  if (package.Has("_rels/.rels") && package.Parse("_rels/.rels", root, error)) {
    const auto it = root.byType.find("officeDocument");
    if (it != root.byType.end()) workbookPart = PartName("", it->second);
  }
  WorkbookReader workbook;
  if (!package.Parse(workbookPart, workbook, error)) return false;
  RelationshipsReader links;
  if (!package.Parse(RelationshipsOf(workbookPart), links, error)) return false;
  const auto sheet = links.byId.find(workbook.firstSheetId);
  if (sheet == links.byId.end()) {
    error = "it is not a workbook (it names no sheet)";
    return false;
  }
  const std::string folder = FolderOf(workbookPart);

  SharedStringsReader strings;
  // A workbook may have no shared strings or styles, so a missing link is no error, but a part
  // that is linked must be readable.
  if (const auto it = links.byType.find("sharedStrings"); it != links.byType.end())
    if (!package.Parse(PartName(folder, it->second), strings, error)) return false;
  StylesReader styles;
  if (const auto it = links.byType.find("styles"); it != links.byType.end())
    if (!package.Parse(PartName(folder, it->second), styles, error)) return false;

  WorksheetReader worksheet(strings.strings, styles.dateStyles);
  if (!package.Parse(PartName(folder, sheet->second), worksheet, error)) return false;
  rows = worksheet.builder.Take();
  return true;
}

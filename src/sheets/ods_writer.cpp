// An .ods workbook: the package through libzip, its content, styles and settings parts written
// here as XML text.
#include <zip.h>

#include <algorithm>
#include <memory>

#include "sheets/workbook_file.h"
#include "sheets/workbook_writer.h"

namespace {

// ManifestXml spells out the same type for the package root, so the two must change together.
constexpr const char* kMimeType = "application/vnd.oasis.opendocument.spreadsheet";

// The rows below the last written one that still offer their column's list.
constexpr int kListRows = 65536;

// Starts with a space because it directly follows a root element's name. The "of" prefix appears
// on no element or attribute, but the list conditions use it inside their value.
constexpr const char* kNamespaces =
    " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
    " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
    " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
    " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
    " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\""
    " xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\""
    " xmlns:config=\"urn:oasis:names:tc:opendocument:xmlns:config:1.0\""
    " xmlns:of=\"urn:oasis:names:tc:opendocument:xmlns:of:1.2\""
    " xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\""
    " office:version=\"1.2\"";

// The double quote is escaped too, so the result fits an attribute value as well as element text.
void AppendEscaped(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
}

// A cell's text as paragraph content: a space that XML would fold (at the start, or after
// another space) is written as <text:s/>, a tab and a line break as their elements. False for a
// control character that an XML file cannot hold.
bool AppendParagraphText(std::string& out, std::string_view text) {
  // Starts as true so that a leading space becomes an element: two spaces, "a", a space and "b"
  // give two <text:s/>, then "a b" with its space plain.
  bool afterSpace = true;
  for (char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == ' ') {
      out += afterSpace ? "<text:s/>" : " ";
      afterSpace = true;
      continue;
    }
    afterSpace = false;
    if (c == '\t') {
      out += "<text:tab/>";
    } else if (c == '\n') {
      out += "<text:line-break/>";
      // A space that opens the new line is written as an element, like one at the start of the
      // text.
      afterSpace = true;
    } else if (c == '\r') {
      // An XML parser turns a raw carriage return into a line feed; the character reference
      // survives.
      out += "&#13;";
    } else if (u < 0x20 || u == 0x7F) {
      // What was appended so far stays in out, so the caller has to drop the whole part.
      return false;
    } else {
      // One byte at a time is enough: the escaped characters are ASCII, and the bytes of a longer
      // UTF-8 character pass through unchanged.
      AppendEscaped(out, std::string_view(&c, 1));
    }
  }
  return true;
}

// The values A and B give of:cell-content-is-in-list("A";"B"). The XML escaping is left to the
// caller, which escapes the condition as a whole for its attribute.
std::string ListCondition(const std::vector<std::string>& values) {
  std::string condition = "of:cell-content-is-in-list(";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) condition += ';';
    condition += '"' + values[i] + '"';
  }
  return condition + ')';
}

// Both the definition of a list and the cells that refer to it take the name from here, so they
// match; column 0 gives "list1".
std::string ValidationName(std::size_t column) { return "list" + std::to_string(column + 1); }

// Builds the part in the order the format asks for: styles, validations, then the table with its
// columns and rows. On false, xml holds an unfinished part, which WriteOdsFile drops before it has
// made any file.
bool ContentXml(const WorkbookLayout& layout, std::string& xml, std::string& error) {
  const std::vector<int> widths = ColumnWidths(layout);
  xml = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content") +
        kNamespaces + "><office:automatic-styles>";
  // N100 is a text format and ce1 applies it to cells, so a spreadsheet program keeps typed digits
  // as text, leading zeros included.
  xml += "<number:text-style style:name=\"N100\"><number:text-content/></number:text-style>";
  xml +=
      "<style:style style:name=\"ce1\" style:family=\"table-cell\" "
      "style:parent-style-name=\"Default\" style:data-style-name=\"N100\"/>";
  // Whole-number arithmetic, multiplied before it is divided: a width of 8 gives 168 / 10 + 2 = 18
  // mm, and 45 gives 96 mm.
  for (std::size_t c = 0; c < widths.size(); ++c)
    xml += "<style:style style:name=\"co" + std::to_string(c + 1) +
           "\" style:family=\"table-column\"><style:table-column-properties "
           "style:column-width=\"" +
           std::to_string(widths[c] * 21 / 10 + 2) + "mm\"/></style:style>";
  xml += "</office:automatic-styles><office:body><office:spreadsheet>";

  // Marks the columns whose validation is really defined; cellStart names a validation only for
  // those. A list for a column beyond the widest row is dropped, since the table has no such
  // column.
  std::vector<bool> listed(widths.size(), false);
  std::string validations;
  for (std::size_t c = 0; c < layout.columnLists.size() && c < widths.size(); ++c) {
    if (layout.columnLists[c].empty()) continue;
    listed[c] = true;
    validations +=
        "<table:content-validation table:name=\"" + ValidationName(c) + "\" table:condition=\"";
    AppendEscaped(validations, ListCondition(layout.columnLists[c]));
    // As a warning, the message lets the user keep a value that is not in the list. "unsorted"
    // shows the values in the order given.
    validations +=
        "\" table:allow-empty-cell=\"true\" table:display-list=\"unsorted\">"
        "<table:error-message table:message-type=\"warning\" table:display=\"true\"/>"
        "</table:content-validation>";
  }
  if (!validations.empty())
    xml += "<table:content-validations>" + validations + "</table:content-validations>";

  // SettingsXml ties its view to the table by this name, so both must say Sheet1.
  xml += "<table:table table:name=\"Sheet1\">";
  for (std::size_t c = 0; c < widths.size(); ++c)
    xml += "<table:table-column table:style-name=\"co" + std::to_string(c + 1) +
           "\" table:default-cell-style-name=\"ce1\"/>";
  // The tag is left open, so the caller can add a value type or close it as an empty cell.
  const auto cellStart = [&](std::size_t c) {
    std::string start = "<table:table-cell table:style-name=\"ce1\"";
    if (c < listed.size() && listed[c])
      start += " table:content-validation-name=\"" + ValidationName(c) + "\"";
    return start;
  };
  for (std::size_t r = 0; r < layout.rows.size(); ++r) {
    // Heading cells keep the text style but get no list, as their titles are not among the list's
    // values.
    const bool heading = static_cast<int>(r) < layout.headingRows;
    xml += "<table:table-row>";
    const std::vector<std::string>& row = layout.rows[r];
    // Short rows are filled up to the full width, so their empty cells offer the lists too: a row
    // of one cell in a three-column sheet gets two empty ones.
    for (std::size_t c = 0; c < std::max(row.size(), widths.size()); ++c) {
      std::string start = heading ? "<table:table-cell table:style-name=\"ce1\"" : cellStart(c);
      if (c >= row.size() || row[c].empty()) {
        xml += start + "/>";
        continue;
      }
      xml += start + " office:value-type=\"string\"><text:p>";
      if (!AppendParagraphText(xml, row[c])) {
        // Rows and columns are told from 1: r = 0 and c = 2 read as row 1, column 3.
        error = "row " + std::to_string(r + 1) + ", column " + std::to_string(c + 1) +
                " holds a control character that a workbook cannot hold";
        return false;
      }
      xml += "</text:p></table:table-cell>";
    }
    xml += "</table:table-row>";
  }
  // Rows still to be typed in offer the lists too.
  if (std::any_of(listed.begin(), listed.end(), [](bool b) { return b; })) {
    // One row element with a repeat count stands for all of them. Its cells are empty, so
    // ContentReader keeps nothing of them when the file is read back.
    xml += "<table:table-row table:number-rows-repeated=\"" + std::to_string(kListRows) + "\">";
    for (std::size_t c = 0; c < widths.size(); ++c) xml += cellStart(c) + "/>";
    xml += "</table:table-row>";
  }
  xml += "</table:table></office:spreadsheet></office:body></office:document-content>\n";
  return true;
}

// Defines the "Default" style that ce1 in the content part names as its parent.
std::string StylesXml() {
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-styles") +
         kNamespaces +
         "><office:styles><style:default-style style:family=\"table-cell\"/>"
         "<style:style style:name=\"Default\" style:family=\"table-cell\"/></office:styles>"
         "</office:document-styles>\n";
}

// The view that keeps the heading rows in sight.
std::string SettingsXml(int headingRows) {
  const std::string rows = std::to_string(headingRows);
  const auto item = [](const char* name, const char* type, const std::string& value) {
    return std::string("<config:config-item config:name=\"") + name + "\" config:type=\"" + type +
           "\">" + value + "</config:config-item>";
  };
  std::string xml = std::string(
                        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                        "<office:document-settings") +
                    kNamespaces +
                    "><office:settings><config:config-item-set config:name=\"ooo:view-settings\">"
                    "<config:config-item-map-indexed config:name=\"Views\">"
                    "<config:config-item-map-entry>" +
                    item("ViewId", "string", "view1") +
                    "<config:config-item-map-named config:name=\"Tables\">"
                    "<config:config-item-map-entry config:name=\"Sheet1\">";
  // Without heading rows no split is written. With two, the lower pane starts at position 2, the
  // third row, because positions count from 0.
  if (headingRows > 0)
    xml += item("VerticalSplitMode", "short", "2") + item("VerticalSplitPosition", "int", rows) +
           item("ActiveSplitRange", "short", "2") + item("PositionTop", "int", "0") +
           item("PositionBottom", "int", rows);
  xml +=
      "</config:config-item-map-entry></config:config-item-map-named>"
      "</config:config-item-map-entry></config:config-item-map-indexed>"
      "</config:config-item-set></office:settings></office:document-settings>\n";
  return xml;
}

// A part added in WriteOdsFile needs an entry here as well; the mimetype part and the manifest
// itself have none.
std::string ManifestXml() {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\""
         " manifest:version=\"1.2\">"
         "<manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.2\" "
         "manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/>"
         "<manifest:file-entry manifest:full-path=\"content.xml\" "
         "manifest:media-type=\"text/xml\"/>"
         "<manifest:file-entry manifest:full-path=\"styles.xml\" manifest:media-type=\"text/xml\"/>"
         "<manifest:file-entry manifest:full-path=\"settings.xml\" "
         "manifest:media-type=\"text/xml\"/>"
         "</manifest:manifest>\n";
}

// Drops an archive without writing it, which is what the early returns of WriteOdsFile need.
struct ZipDiscard {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};

// Adds a part whose bytes live in parts until the archive is closed.
bool AddPart(zip_t* archive, const std::string& name, const std::string& bytes, bool stored) {
  // The final 0 leaves the bytes with the caller: libzip neither copies nor frees them, and reads
  // them only in zip_close.
  zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
  if (!source) return false;
  const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    // The archive owns the source only once zip_file_add has succeeded. Until then it must be
    // freed here, and afterwards it must not be.
    zip_source_free(source);
    return false;
  }
  // The mimetype part comes first and unpacked, so a program can tell the file by its start.
  if (stored &&
      zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0) != 0)
    return false;
  return true;
}

}  // namespace

bool WriteOdsFile(const std::string& path, const WorkbookLayout& layout, PlaceFile place,
                  std::string& error) {
  std::string content;
  if (!ContentXml(layout, content, error)) return false;
  // These strings are declared before the archive and so outlive it, as AddPart requires. Passing
  // a temporary to AddPart would leave libzip with a dangling pointer.
  const std::string mimeType = kMimeType;
  const std::string styles = StylesXml();
  const std::string settings = SettingsXml(layout.headingRows);
  const std::string manifest = ManifestXml();

  // Declared before the archive, so on an early return the archive is discarded first and the file
  // object goes after it.
  TemporaryWorkbookFile file(path, error);
  if (!file.Ok()) return false;
  int code = 0;
  std::unique_ptr<zip_t, ZipDiscard> archive(zip_open(file.Name().c_str(), ZIP_TRUNCATE, &code));
  if (!archive) {
    error = "cannot write " + path;
    return false;
  }
  // The order of the calls is the order in the package, and the first failure skips the rest.
  const bool added = AddPart(archive.get(), "mimetype", mimeType, true) &&
                     AddPart(archive.get(), "content.xml", content, false) &&
                     AddPart(archive.get(), "styles.xml", styles, false) &&
                     AddPart(archive.get(), "settings.xml", settings, false) &&
                     AddPart(archive.get(), "META-INF/manifest.xml", manifest, false);
  // A failed zip_close leaves the archive open, so its message can still be read and the
  // unique_ptr still has to discard it.
  if (!added || zip_close(archive.get()) != 0) {
    error = "cannot write " + path + ": " + zip_strerror(archive.get());
    return false;
  }
  // A successful zip_close has freed the handle; discarding it again would free it twice.
  archive.release();  // closed
  return file.Place(place, error);
}

// The result has one entry per column of the widest row, and ContentXml takes the table's column
// count from it.
std::vector<int> ColumnWidths(const WorkbookLayout& layout) {
  std::vector<int> widths;
  for (const std::vector<std::string>& row : layout.rows) {
    if (widths.size() < row.size()) widths.resize(row.size(), 0);
    for (std::size_t c = 0; c < row.size(); ++c) {
      // Characters, not bytes: a UTF-8 character starts with any byte but a continuation byte.
      int characters = 0;
      for (char ch : row[c])
        if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++characters;
      widths[c] = std::max(widths[c], characters);
    }
  }
  // Two characters of room, then the limits: 3 characters give 8, 20 give 22 and 60 give 45.
  for (int& width : widths) width = std::clamp(width + 2, 8, 45);
  return widths;
}

// Workbooks the tool writes read back cell for cell, and the cells of workbooks as the reader
// takes them: numbers as their digits, dates and errors told apart, the first sheet only.
#include <gtest/gtest.h>
#include <zip.h>

#include "sheets/sheet_builder.h"
#include "sheets/sheet_source.h"
#include "sheets/workbook_reader.h"
#include "sheets/workbook_writer.h"
#include "support/temp_dir.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

Rows CellsOf(const std::vector<SheetRecord>& records) {
  Rows rows;
  for (const SheetRecord& r : records) {
    rows.resize(static_cast<std::size_t>(r.line) - 1);
    rows.push_back(r.cells);
  }
  return rows;
}

// The stored digits are kept and only the decimal point moves. 1E+5 shifts it five places right to
// 100000, and 3.5E-3 three places left to 0.0035. The 21-digit case shows why a trip through a
// double will not do: printed in full, the nearest double ends in 16384, not 10000. Text that is
// no number, such as 12a, comes back unchanged.
TEST(NumberCellTextTest, DigitsWithoutExponentGroupingOrPointZero) {
  const struct {
    const char* stored;
    const char* text;
  } cases[] = {{"312345678", "312345678"},
               {"1E+5", "100000"},
               {"100000.0", "100000"},
               {"0.5", "0.5"},
               {"-7", "-7"},
               {"1.0000000000000001E+20", "100000000000000010000"},
               {"3.5E-3", "0.0035"},
               {"0", "0"},
               {"12a", "12a"}};
  for (const auto& c : cases) EXPECT_EQ(NumberCellText(c.stored), c.text) << c.stored;
}

TEST(WorkbookTest, WrittenCellsReadBackAsTheyWere) {
  TempDir dir;
  WorkbookLayout layout;
  // The rows hold what a workbook easily loses: a leading zero, spaces at the ends and doubled
  // inside, an empty row, an empty first cell, XML's special characters, and a tab and a line
  // break.
  layout.rows = {
      {"1", "2", "3"},
      {"Phone#", "Name", "Note"},
      {"0312345678", "\xEF\xBE\x94\xEF\xBE\x8F\xEF\xBE\x80\xEF\xBE\x9E", " two  spaces "},
      {},
      {"", "a & <b> \"c\"", "tab\tand\nbreak"}};
  layout.headingRows = 2;
  // The lists go by column, so the first column has none and the second has two choices. The
  // second column's cells are not among those choices and must still be written and read back as
  // they are.
  layout.columnLists = {{}, {"ENABLE", "DISABLE"}};
  for (const SheetFormat format : {SheetFormat::kXlsx, SheetFormat::kOds}) {
    SCOPED_TRACE(SheetFormatName(format));
    const std::string path = dir.File(std::string("book.") + SheetFormatName(format));
    std::string error;
    ASSERT_TRUE(format == SheetFormat::kXlsx
                    ? WriteXlsxFile(path, layout, PlaceFile::kKeepExisting, error)
                    : WriteOdsFile(path, layout, PlaceFile::kKeepExisting, error))
        << error;
    std::vector<SheetRecord> records;
    ASSERT_TRUE(ReadWorkbookSheet(path, format, records, error)) << error;
    // Holds whether the empty fourth row is left out or delivered without cells, because CellsOf
    // gives an empty row either way.
    EXPECT_EQ(CellsOf(records), layout.rows);
    for (const SheetRecord& r : records)
      for (std::size_t c = 0; c < r.cells.size(); ++c) EXPECT_EQ(r.Kind(c), CellKind::kText);
    // A conversion never replaces a file; a template does.
    EXPECT_FALSE(format == SheetFormat::kXlsx
                     ? WriteXlsxFile(path, layout, PlaceFile::kKeepExisting, error)
                     : WriteOdsFile(path, layout, PlaceFile::kKeepExisting, error));
    EXPECT_NE(error.find("exists already"), std::string::npos) << error;
  }
  // A control character has no place in an .ods file: refused, nothing written.
  layout.rows = {{"bell\a"}};
  std::string error;
  // With kReplace an existing file cannot be the cause, so the refusal comes from the cell's
  // content.
  EXPECT_FALSE(WriteOdsFile(dir.File("bell.ods"), layout, PlaceFile::kReplace, error));
  EXPECT_FALSE(std::filesystem::exists(dir.File("bell.ods")));
}

// A hand-made .xlsx: shared strings with a phonetic reading, a number, a date-styled number, an
// error, a second sheet that is never read.
TEST(WorkbookTest, XlsxCellsByTheirKind) {
  TempDir dir;
  const std::string path = dir.File("made.xlsx");
  // Pairs of part name and content. The reader has to follow the links: the root relationships
  // name the workbook, whose first sheet A has the id s1, and that id leads to sheets/a.xml,
  // relative to xl/. The relationships list s2 first, so a reader going by their order instead of
  // the sheet order would return "other".
  const std::string parts[][2] = {
      {"_rels/.rels",
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"r1\" Type=\"http://x/officeDocument\" Target=\"xl/workbook.xml\"/>"
       "</Relationships>"},
      {"xl/workbook.xml",
       "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
       "<sheets><sheet name=\"A\" r:id=\"s1\"/><sheet name=\"B\" "
       "r:id=\"s2\"/></sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<Relationships><Relationship Id=\"s2\" Type=\"http://x/worksheet\" Target=\"b.xml\"/>"
       "<Relationship Id=\"s1\" Type=\"http://x/worksheet\" Target=\"sheets/a.xml\"/>"
       "<Relationship Id=\"t\" Type=\"http://x/sharedStrings\" Target=\"strings.xml\"/>"
       "<Relationship Id=\"y\" Type=\"http://x/styles\" Target=\"styles.xml\"/></Relationships>"},
      {"xl/strings.xml",
       "<sst><si><t>Yamada</t><rPh><t>yamada</t></rPh></si><si><r><t>a_x000D_</t></r><r><t>b</t>"
       "</r></si></sst>"},
      {"xl/styles.xml",
       "<styleSheet><numFmts><numFmt numFmtId=\"164\" formatCode=\"yyyy/mm/dd\"/></numFmts>"
       "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/><xf numFmtId=\"14\"/></cellXfs>"
       "</styleSheet>"},
      {"xl/sheets/a.xml",
       "<worksheet><sheetData><row r=\"2\"><c r=\"A2\" t=\"s\"><v>0</v></c><c r=\"C2\"><v>1E5</v>"
       "</c><c r=\"D2\" s=\"1\"><v>46000</v></c><c r=\"E2\" s=\"2\"><v>46000</v></c>"
       "<c r=\"F2\" t=\"e\"><v>#DIV/0!</v></c><c r=\"G2\" t=\"s\"><v>1</v></c>"
       "<c r=\"H2\" t=\"inlineStr\"><is><t>in</t></is></c></row></sheetData></worksheet>"},
      {"xl/b.xml",
       "<worksheet><sheetData><row r=\"1\"><c t=\"inlineStr\"><is><t>other</t></is>"
       "</c></row></sheetData></worksheet>"},
  };
  int code = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  ASSERT_NE(archive, nullptr);
  // libzip does not copy these buffers and reads them only in zip_close, so parts has to live
  // until then. The last 0 of zip_source_buffer leaves the memory with its owner.
  for (const auto& part : parts)
    zip_file_add(archive, part[0].c_str(),
                 zip_source_buffer(archive, part[1].data(), part[1].size(), 0), 0);
  ASSERT_EQ(zip_close(archive), 0);

  std::vector<SheetRecord> records;
  std::string error;
  ASSERT_TRUE(ReadXlsxSheet(path, records, error)) << error;
  ASSERT_EQ(records.size(), 1u);
  const SheetRecord& row = records[0];
  EXPECT_EQ(row.line, 2);
  // Row 2 has no cell B2, so an empty text cell fills the gap and keeps C2 at index 2. A2 leaves
  // out the phonetic reading of its shared string. G2 joins the two runs of string 1, with the
  // escape _x000D_ turned into a CR.
  EXPECT_EQ(row.cells, (std::vector<std::string>{"Yamada", "", "100000", "46000", "46000",
                                                 "#DIV/0!", "a\rb", "in"}));
  // A date is known by its style alone, since D2 and E2 store a plain 46000. Style 1 leads to the
  // custom format yyyy/mm/dd under 164, and style 2 to 14, a built-in date format that the styles
  // part need not define.
  const CellKind kinds[] = {CellKind::kText,     CellKind::kText,     CellKind::kNumber,
                            CellKind::kDateTime, CellKind::kDateTime, CellKind::kError,
                            CellKind::kText,     CellKind::kText};
  for (std::size_t c = 0; c < 8; ++c) EXPECT_EQ(row.Kind(c), kinds[c]) << c;
}

// The content is plain CSV text under a workbook's name, so the extension is not enough to be
// accepted. The .ods reader gets the same path and must refuse it too.
TEST(WorkbookTest, RefusesWhatIsNoWorkbook) {
  TempDir dir;
  const std::string path = dir.File("fleet.xlsx");
  FILE* f = std::fopen(path.c_str(), "w");
  std::fputs("1,2,3\n", f);
  std::fclose(f);
  std::vector<SheetRecord> records;
  std::string error;
  EXPECT_FALSE(ReadXlsxSheet(path, records, error));
  EXPECT_NE(error.find("not a workbook"), std::string::npos) << error;
  EXPECT_FALSE(ReadOdsSheet(path, records, error));
}

// An .ods whose content part is given: repeated rows and cells, spaces written as elements,
// a comment that is no part of the cell.
std::string MakeOds(const TempDir& dir, const std::string& table) {
  // The name is fixed, so a second call with the same directory overwrites the first file. Read
  // one before making the next.
  const std::string path = dir.File("made.ods");
  // The given rows go into the first table. A second table holding "second" always follows, and
  // its text must not turn up in the records.
  const std::string content =
      "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
      " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
      " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
      " xmlns:calcext=\"urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0\">"
      "<office:body><office:spreadsheet><table:table>" +
      table +
      "</table:table><table:table><table:table-row><table:table-cell><text:p>second"
      "</text:p></table:table-cell></table:table-row></table:table></office:spreadsheet>"
      "</office:body></office:document-content>";
  int code = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  zip_file_add(archive, "content.xml",
               zip_source_buffer(archive, content.data(), content.size(), 0), 0);
  // The archive is written here, from content's own memory, so the string must still be alive at
  // this call.
  zip_close(archive);
  return path;
}

TEST(WorkbookTest, OdsCellsRepeatsAndLimits) {
  TempDir dir;
  std::vector<SheetRecord> records;
  std::string error;
  // The first row stands for a million rows of 16384 blank cells, which would be over 16 billion
  // cells if expanded. It must give no record and still count towards the line numbers.
  const std::string path = MakeOds(
      dir,
      "<table:table-row table:number-rows-repeated=\"1000000\"><table:table-cell "
      "table:number-columns-repeated=\"16384\"/></table:table-row>"
      "<table:table-row><table:table-cell office:value-type=\"float\" office:value=\"312345678\">"
      "<text:p>312,345,678</text:p></table:table-cell><table:table-cell "
      "table:number-columns-repeated=\"2\"><text:p><text:s/>a<text:s text:c=\"2\"/>b</text:p>"
      "<text:p>c<office:annotation><text:p>note</text:p></office:annotation></text:p>"
      "</table:table-cell><table:table-cell office:value-type=\"date\" "
      "office:date-value=\"2026-12-25\"><text:p>12/25/26</text:p></table:table-cell>"
      "<table:table-cell office:value-type=\"string\" calcext:value-type=\"error\"><text:p>#N/A"
      "</text:p></table:table-cell></table:table-row>");
  ASSERT_TRUE(ReadOdsSheet(path, records, error)) << error;
  ASSERT_EQ(records.size(), 1u);
  // The million blank rows come first, so the row with content is 1000000 + 1.
  EXPECT_EQ(records[0].line, 1000001);
  // The number comes from its value attribute, not from the grouped text 312,345,678, while the
  // date gives its displayed text. The repeated cell appears twice: a bare text:s is one space,
  // text:c="2" makes two, and the second paragraph follows after a line break.
  EXPECT_EQ(records[0].cells,
            (std::vector<std::string>{"312345678", " a  b\nc", " a  b\nc", "12/25/26", "#N/A"}));
  // The last cell calls itself a string in office:value-type, so its kind has to come from
  // calcext:value-type.
  const CellKind kinds[] = {CellKind::kNumber, CellKind::kText, CellKind::kText,
                            CellKind::kDateTime, CellKind::kError};
  for (std::size_t c = 0; c < 5; ++c) EXPECT_EQ(records[0].Kind(c), kinds[c]) << c;

  // A cell repeated past the sheet's rows is refused, not expanded without end.
  const std::string huge =
      MakeOds(dir,
              "<table:table-row table:number-rows-repeated=\"2000000\"><table:table-cell>"
              "<text:p>x</text:p></table:table-cell></table:table-row>");
  // A sheet in Calc ends at row 1048576. The million blank rows above stay within that, but
  // 2000000 rows with text do not.
  EXPECT_FALSE(ReadOdsSheet(huge, records, error));
  EXPECT_NE(error.find("outside"), std::string::npos) << error;
}

}  // namespace

// Fleets that LibreOffice Calc saved (tests/assets/sheets, made by make-fixtures.sh) load as
// the administrator typed them, or say why not; a template converted to a workbook and back is
// the same CSV.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "app/session.h"
#include "config/config_load.h"
#include "config/fleet_workbook.h"
#include "config/sheet_file.h"
#include "discovery/template_files.h"
#include "platform/registry.h"
#include "platform/text_encoding.h"
#include "support/scripted_ui_host.h"
#include "support/temp_dir.h"

namespace {

std::string Asset(const std::string& name) {
  return std::string(TELVIRA_ASSETS) + "/sheets/" + name;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class CalcFixtureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TELVIRA_HKCU", hive_.path().c_str(), 1);
    session_.strStartDir = start_.path().string() + "/";
  }
  void TearDown() override {
    load_.Wait();
    unsetenv("TELVIRA_HKCU");
  }
  void Load(const std::string& path) {
    host_.Clear();
    load_.Open(host_, path);
    load_.Wait();
  }
  std::string Messages() const {
    std::string all;
    for (const ShownMessage& m : host_.Messages()) all += m.text + "\n";
    return all;
  }

  TempDir hive_, start_;
  ScriptedUiHost host_;
  Session session_;
  ConfigLoad load_{session_};
};

// Phone#, digest ID, password and SIP domain of the four phones as typed (UTF-8 shown as
// CP932 bytes: the katakana ﾔﾏﾀﾞ is D4 CF C0 DE).
struct Phone {
  const char* number;
  const char* id;
  const char* password;
  const char* domain;
};
constexpr Phone kTyped[] = {{"0312345678", "007", "00123456", "\xD4\xCF\xC0\xDE"},
                            {"0312345679", "008", "ab\"cd", "Yamada, Taro"},
                            {"0312345680", "009", "1E5", "voip.lan"},
                            {"2026-12-25", "010", "pw010", "voip.lan"}};

TEST_F(CalcFixtureTest, TextColumnsLoadAsTyped) {
  // Quoted all through (the copied UTF-8 filter, "Quote all text cells"), Shift-JIS with a
  // quote only where a cell needs one, and both workbooks with text columns.
  for (const char* file : {"calc-utf8-filter.csv", "calc-quote-all.csv", "calc-shift-jis.csv",
                           "calc-text.xlsx", "calc-text.ods"}) {
    SCOPED_TRACE(file);
    Load(Asset(file));
    ASSERT_EQ(session_.phoneTable.RowCount(), 4) << Messages();
    EXPECT_FALSE(load_.Outcome().checksFailed) << Messages();
    for (int r = 0; r < 4; ++r) {
      EXPECT_EQ(session_.phoneTable.Cell(r, 4), kTyped[r].number);
      EXPECT_EQ(session_.phoneTable.Cell(r, 5), kTyped[r].id);
      EXPECT_EQ(session_.phoneTable.Cell(r, 6), kTyped[r].password);
      EXPECT_EQ(session_.phoneTable.Cell(r, 13), kTyped[r].domain);
    }
    EXPECT_TRUE(load_.Outcome().numberCellNotes.empty());
  }
}

// Calc's default import made numbers of 0312345678, 007, 00123456 and 1E5 and a date of
// 2026-12-25: the numbers load as their digits and are told once per column, the date's row is
// refused on its line.
TEST_F(CalcFixtureTest, NumberCellsAreToldAndDatesRefused) {
  for (const char* file : {"calc-default-import.xlsx", "calc-default-import.ods"}) {
    SCOPED_TRACE(file);
    Load(Asset(file));
    ASSERT_EQ(session_.phoneTable.RowCount(), 3);
    EXPECT_EQ(session_.phoneTable.Cell(0, 4), "312345678");
    EXPECT_EQ(session_.phoneTable.Cell(0, 5), "7");
    EXPECT_EQ(session_.phoneTable.Cell(0, 6), "123456");
    EXPECT_EQ(session_.phoneTable.Cell(2, 6), "100000");
    EXPECT_EQ(session_.phoneTable.Cell(1, 6), "ab\"cd");
    const std::string notes =
        "Phone#(item5) holds 3 number cells, the first on line 3: leading zeros may have been "
        "lost (format the column as text)\n"
        "Digest Authentic ID(item6) holds 3 number cells, the first on line 3: leading zeros may "
        "have been lost (format the column as text)\n"
        "Digest Authentic Password(item7) holds 2 number cells, the first on line 3: leading "
        "zeros may have been lost (format the column as text)\n";
    EXPECT_NE(Messages().find(notes), std::string::npos) << Messages();
    const std::string log = ReadAll(load_.Outcome().logPath);
    EXPECT_NE(log.find("Line6:\tPhone#(item5) is a date or time cell, not text! Format the "
                       "column as text and type the value again!\r\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("leading zeros may have been lost"), std::string::npos);
  }
}

// The digest ID ﾂｱﾐ｡ saved as Shift-JIS is C2 B1 D0 A1, which is also UTF-8 "±С": nothing is
// guessed, and each choice reads what it says.
TEST_F(CalcFixtureTest, Cp932ValidAsUtf8NeedsAChoice) {
  const std::string file = Asset("calc-cp932-valid-as-utf8.csv");
  Load(file);
  EXPECT_EQ(load_.Outcome().result, LoadOutcome::kEncodingUnclear);
  EXPECT_NE(Messages().find("item 6 reads \"\xEF\xBE\x82\xEF\xBD\xB1\xEF\xBE\x90\xEF\xBD\xA1\" "
                            "as CP932 and \"\xC2\xB1\xD0\xA1\" as UTF-8"),
            std::string::npos)
      << Messages();
  session_.fileEncodingChoice = EncodingChoice::kCp932;
  Load(file);
  ASSERT_EQ(session_.phoneTable.RowCount(), 1);
  EXPECT_EQ(session_.phoneTable.Cell(0, 5), "\xC2\xB1\xD0\xA1");
  // Read as UTF-8 it is "±С", which CP932 holds as 81 7D 84 52: what the phone got before.
  session_.fileEncodingChoice = EncodingChoice::kUtf8;
  Load(file);
  ASSERT_EQ(session_.phoneTable.RowCount(), 1);
  EXPECT_EQ(session_.phoneTable.Cell(0, 5), "\x81\x7D\x84\x52");
}

// The window's Open step starts from the choice made last time; an unknown value reads auto.
TEST_F(CalcFixtureTest, TheOpenStepsChoiceIsRemembered) {
  EXPECT_EQ(RememberedEncodingChoice(), EncodingChoice::kAuto);
  RememberEncodingChoice(EncodingChoice::kUtf8);
  EXPECT_EQ(RememberedEncodingChoice(), EncodingChoice::kUtf8);
  Profile::WriteString("ConfigFile", "Encoding", "latin-1");
  EXPECT_EQ(RememberedEncodingChoice(), EncodingChoice::kAuto);
}

// A row of one space or of spaces and commas is skipped like an empty line; the line numbers
// after a quoted line break count rows.
TEST_F(CalcFixtureTest, BlankRowsAndRowNumbers) {
  const std::string good =
      "-,-,,192.168.1.101,2001,id1,pw,255.255.255.0,192.168.1.1,NULL,0.0.0.0,ENABLE,,"
      "\"two\nlines\",RFC2833,5060,5060,10000,184,Tone1,G.711U,20,8,DISABLE,ENABLE,,61,NO,NO\r\n";
  const std::string path = start_.File("blank.csv");
  std::ofstream(path, std::ios::binary) << NumberLineText() << "\r\n"
                                        << HeadingLineText() << "\r\n \r\n , ,,\r\n"
                                        << good << "-,-\r\n";
  Load(path);
  EXPECT_EQ(session_.phoneTable.RowCount(), 1);
  EXPECT_EQ(load_.Outcome().rejectedLineNumbers, (std::vector<std::int32_t>{6}));
  EXPECT_EQ(load_.Outcome().rowLines, (std::vector<std::int32_t>{5}));
}

// A template (its password holding a comma) as a workbook with text columns and back is the
// same CSV, byte for byte; the workbook keeps the keyword lists and the frozen heading.
TEST_F(CalcFixtureTest, TemplateThroughAWorkbookIsTheSameCsv) {
  const SheetRows rows = ConfigTemplateRows({}, "48,0917");
  const std::string csv = FleetCsvText(rows, TextEncoding::kCp932);
  EXPECT_NE(csv.find(",\"48,0917\","), std::string::npos);
  for (const char* ext : {"xlsx", "ods"}) {
    SCOPED_TRACE(ext);
    const std::string book = start_.File(std::string("t.") + ext);
    std::string error;
    ASSERT_TRUE(
        WriteFleetFile(book, rows, 2, true, TextEncoding::kCp932, PlaceFile::kKeepExisting, error))
        << error;
    SheetSource source;
    ASSERT_EQ(OpenSheetFile(book, EncodingChoice::kAuto, source, error), SheetOpen::kRead) << error;
    SheetRows back;
    SheetRecord record;
    while (source.Next(record)) {
      back.resize(static_cast<std::size_t>(record.line) - 1);
      back.push_back(record.cells);
    }
    EXPECT_EQ(FleetCsvText(back, TextEncoding::kCp932), csv);
  }
}

}  // namespace

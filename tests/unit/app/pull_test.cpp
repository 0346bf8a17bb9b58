// What a pull writes besides the phones' values: bytes that load back as the very texts, the
// "Fail: " cell of a phone not read, and the rows of a loaded file in its line order with its
// rejected lines kept as they stood.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <set>
#include <string>

#include "app/pull_commands.h"
#include "app/pull_files.h"
#include "app/pull_plan.h"
#include "app/pull_run.h"
#include "app/session.h"
#include "config/config_load.h"
#include "config/item_table.h"
#include "config/sheet_file.h"
#include "platform/text_file.h"
#include "sheets/csv.h"
#include "support/scripted_ui_host.h"
#include "support/session_fixture.h"
#include "support/temp_dir.h"

namespace {

// The rows of the sheet at path as a load reads them.
std::vector<std::vector<std::string>> ReadBack(const std::string& path) {
  SheetSource source;
  std::string problem;
  EXPECT_EQ(OpenSheetFile(path, EncodingChoice::kAuto, source, problem), SheetOpen::kRead)
      << problem;
  std::vector<std::vector<std::string>> rows;
  for (SheetRecord record; source.Next(record);) rows.push_back(record.cells);
  return rows;
}

unsigned Mode(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 0777u : 0u;
}

TEST(PulledFiles, LoadBackAsTheSameTextsAndOnlyTheirOwnerReadsThem) {
  TempDir dir;
  const SheetRows rows = {
      {"plain", "a,comma", "a \"quote\""},
      {"\xD4\xCF\xC0\xDE", "katakana that is no UTF-8", "."},
      // Half-width katakana that read as valid UTF-8 ("\xC3\xBC" is also u-umlaut).
      {"\xC3\xBC\xC3\xBC", "katakana that is UTF-8 too", "."},
      {"\x93\xFA\x96\x7B", "double-byte CP932", "."},
  };
  for (const char* name : {"pulled.csv", "pulled.xlsx", "pulled.ods"}) {
    SCOPED_TRACE(name);
    const std::string path = dir.File(name);
    WriteBinaryFile(path, "an older file");
    std::string error;
    // No file loaded: CSV goes out as CP932.
    ASSERT_TRUE(WritePrivateSheetFile(path, rows, 0, false, TextEncoding::kCp932, error)) << error;
    EXPECT_EQ(Mode(path), 0600u);
    EXPECT_EQ(ReadBack(path), rows);
  }
  // Nothing but the three files is left beside them.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 3);
  std::string error;
  EXPECT_FALSE(WritePrivateSheetFile(dir.File("no-such-folder/pulled.csv"), rows, 0, false,
                                     TextEncoding::kCp932, error));
  EXPECT_NE(error, "");
}

TEST(PulledFiles, AFailedPhonesCellHoldsNoCommaOrLineEnd) {
  EXPECT_EQ(PullFailStatus("reply 3 of 64 missing after 10 s"),
            "Fail: reply 3 of 64 missing after 10 s");
  EXPECT_EQ(PullFailStatus("zone (GMT)Dublin,Edinburgh\r\nnext"),
            "Fail: zone (GMT)Dublin;Edinburgh  next");
}

TEST(PullCommands, RefreshProposesAFileBesideTheLoadedOne) {
  EXPECT_EQ(RefreshProposedPath("/srv/fleet.csv"), "/srv/fleet-phones.csv");
  EXPECT_EQ(RefreshProposedPath("/srv/fleet.ods"), "/srv/fleet-phones.ods");
  EXPECT_EQ(RefreshProposedPath("/srv/fleet"), "/srv/fleet-phones.csv");
}

class PullPlanTest : public SessionTest {
 protected:
  LoadOutcome Load(const std::string& text) {
    WriteBinaryFile(file_, text);
    ConfigLoad load(session_);
    load.Open(host_, file_);
    load.Wait();
    return load.Outcome();
  }
  static std::string Row(const std::string& mac, const std::string& ip, const std::string& number) {
    return "-,-," + mac + "," + ip + "," + number + ",id" + number + ",pw," +
           "255.255.255.0,192.168.1.1,NULL,NULL,ENABLE,,null,RFC2833,5060,5060,10000,0,Tone1,"
           "G.711U,20,8,DISABLE,ENABLE,NULL,061,NO,no";
  }

  std::string file_ = scratch_.File("fleet.csv");
  ScriptedUiHost host_;
};

TEST_F(PullPlanTest, RowsInFileOrderWithTheRejectedRowsAsTheyStood) {
  const std::string rejected = "Fail: reply 3 of 64 missing after 10 s,-,aa,192.168.1.9,9";
  const LoadOutcome load = Load(NumberLineText() + "\r\n" + HeadingLineText() + "\r\n" +
                                Row("m1", "192.168.1.101", "1") + "\r\n" + rejected + "\r\n\r\n" +
                                Row("m2", "192.168.1.102", "2") + "\r\n");
  ASSERT_EQ(load.result, LoadOutcome::kLoaded);
  ASSERT_EQ(load.rejectedLines, 1);

  std::string note;
  const std::vector<PullRow> rows = PullRowsOfLoadedFile(session_, file_, load, {1}, note);
  EXPECT_EQ(note, "");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_FALSE(rows[0].read);
  EXPECT_EQ(rows[0].tableRow, 0);
  EXPECT_EQ(rows[0].items[col::kMac], "m1");
  // The zone goes back as its number, items 1 and 2 as "-", item 29 as the file had it.
  EXPECT_EQ(rows[0].items[col::kTimeZone], "61");
  EXPECT_EQ(rows[0].items[col::kUpdateFirmware], "no");
  EXPECT_TRUE(rows[1].keptRow);
  EXPECT_FALSE(rows[1].read);
  EXPECT_EQ(rows[1].cells, SplitAtCommas(rejected));
  EXPECT_TRUE(rows[2].read);
  EXPECT_EQ(rows[2].tableRow, 1);

  // A file changed since its load: its rejected lines can no longer be told, the rows stay.
  WriteBinaryFile(file_, NumberLineText() + "\r\n" + HeadingLineText() + "\r\n" +
                             Row("m1", "192.168.1.101", "7") + "\r\n" + rejected + "\r\n");
  const std::vector<PullRow> changed = PullRowsOfLoadedFile(session_, file_, load, {0, 1}, note);
  EXPECT_EQ(note, "the 1 rejected rows are left out: the file has changed since it was loaded");
  ASSERT_EQ(changed.size(), 2u);
  EXPECT_TRUE(changed[0].read && changed[1].read);
}

}  // namespace

// What a pull writes besides the phones' values: bytes that load back as the very texts, the
// "Fail: " cell of a phone not read, and the rows of a loaded file in its line order with its
// rejected lines kept as they stood.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "app/pull_commands.h"
#include "app/pull_files.h"
#include "app/pull_plan.h"
#include "app/pull_run.h"
#include "app/telvira_globals.h"
#include "config/config_load.h"
#include "config/file_encoding.h"
#include "config/item_table.h"
#include "platform/text_file.h"
#include "support/scripted_ui_host.h"
#include "support/temp_dir.h"

namespace {

std::string WithCrLf(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

TEST(PulledFiles, BytesLoadBackAsTheSameText) {
  ResetTelviraGlobals();  // no file loaded: CP932
  const std::string cases[] = {
      "plain,ascii\n",
      "\xD4\xCF\xC0\xDE,katakana that is no UTF-8\n",
      // Half-width katakana that read as valid UTF-8 ("\xC3\xBC" is also u-umlaut).
      "\xC3\xBC\xC3\xBC,katakana that is UTF-8 too\n",
      "\x93\xFA\x96\x7B,double-byte CP932\n",
  };
  for (const std::string& text : cases) {
    std::string bytes = BytesThatReadBack(text);
    ConvertFileTextToCp932(bytes);
    EXPECT_EQ(bytes, WithCrLf(text)) << text;
  }
  EXPECT_EQ(BytesThatReadBack("a\nb\n"), "a\r\nb\r\n");
  EXPECT_EQ(PulledFileFormatOf("fleet.CSV"), PulledFileFormat::kCsv);
  EXPECT_EQ(PulledFileFormatOf("fleet"), PulledFileFormat::kCsv);
  EXPECT_EQ(PulledFileFormatOf("dir.xlsx/fleet.Xlsx"), PulledFileFormat::kXlsx);
  EXPECT_EQ(PulledFileFormatOf("fleet.ods"), PulledFileFormat::kOds);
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

class PullPlanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TELVIRA_HKCU", hive_.path().c_str(), 1);
    ResetTelviraGlobals();
    strStartDir = start_.path().string() + "/";
  }
  void TearDown() override { ResetTelviraGlobals(); }
  LoadOutcome Load(const std::string& text) {
    WriteBinaryFile(file_, text);
    host_.QueueFile(file_);
    ConfigLoad load;
    load.Open(host_);
    load.Wait();
    return load.Outcome();
  }
  static std::string Row(const std::string& mac, const std::string& ip, const std::string& number) {
    return "-,-," + mac + "," + ip + "," + number + ",id" + number + ",pw," +
           "255.255.255.0,192.168.1.1,NULL,NULL,ENABLE,,null,RFC2833,5060,5060,10000,0,Tone1,"
           "G.711U,20,8,DISABLE,ENABLE,NULL,061,NO,no";
  }

  TempDir hive_, start_;
  std::string file_ = start_.File("fleet.csv");
  ScriptedUiHost host_;
};

TEST_F(PullPlanTest, RowsInLineOrderWithTheRejectedLinesAsTheyStood) {
  const std::string rejected = "Fail: reply 3 of 64 missing after 10 s,-,aa,192.168.1.9,9";
  const LoadOutcome load = Load(NumberLineText() + "\r\n" + HeadingLineText() + "\r\n" +
                                Row("m1", "192.168.1.101", "1") + "\r\n" + rejected + "\r\n\r\n" +
                                Row("m2", "192.168.1.102", "2") + "\r\n");
  ASSERT_EQ(load.result, LoadOutcome::kLoaded);
  ASSERT_EQ(load.rejectedLines, 1);

  std::string note;
  const std::vector<PullRow> rows = PullRowsOfLoadedFile(file_, load, {1}, note);
  EXPECT_EQ(note, "");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_FALSE(rows[0].read);
  EXPECT_EQ(rows[0].tableRow, 0);
  EXPECT_EQ(rows[0].items[col::kMac], "m1");
  // The zone goes back as its number, items 1 and 2 as "-", item 29 as the file had it.
  EXPECT_EQ(rows[0].items[col::kTimeZone], "61");
  EXPECT_EQ(rows[0].items[col::kUpdateFirmware], "no");
  EXPECT_TRUE(rows[1].keptLine);
  EXPECT_FALSE(rows[1].read);
  EXPECT_EQ(rows[1].line, rejected);
  EXPECT_TRUE(rows[2].read);
  EXPECT_EQ(rows[2].tableRow, 1);

  // A file changed since its load: its rejected lines can no longer be told, the rows stay.
  WriteBinaryFile(file_, NumberLineText() + "\r\n" + HeadingLineText() + "\r\n" +
                             Row("m1", "192.168.1.101", "7") + "\r\n" + rejected + "\r\n");
  const std::vector<PullRow> changed = PullRowsOfLoadedFile(file_, load, {0, 1}, note);
  EXPECT_EQ(note, "the 1 rejected lines are left out: the file has changed since it was loaded");
  ASSERT_EQ(changed.size(), 2u);
  EXPECT_TRUE(changed[0].read && changed[1].read);
}

}  // namespace

// Loading configuration files: the update log file byte for byte (time stamps normalised),
// the messages in order, the phone table and the states of File > Open, Update Setting and
// Update FirmWare, for fixtures that each show one situation.
#include "config/config_load.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <thread>
#include <tuple>

#include "app/session.h"
#include "config/config_file_text.h"
#include "config/item_table.h"
#include "config/sheet_file.h"
#include "config_test_support.h"
#include "platform/registry.h"
#include "platform/text_file.h"
#include "platform/time_format.h"
#include "support/scripted_ui_host.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

const std::string kSyntaxMessage = "CSV file syntax check error!\nPlease check update log file!";

std::string RejectedMessage(const std::string& file) {
  return "Phone config file(" + file + ") error! \nPlease check the log file(" +
         "LogYY-MM-DD-hh-mm-ss.txt)!";
}
std::string HeaderMessage(const std::string& file) {
  return "Read file(" + file +
         ") head part flag error!! Please use create template function create a new config "
         "file!";
}

class LoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TELVIRA_HKCU", hive_.path().c_str(), 1);
    setenv("TZ", "UTC0", 1);
    tzset();
    session_.strStartDir = start_.path().string() + "/";
  }
  void TearDown() override {
    load_.Wait();
    unsetenv("TELVIRA_HKCU");
  }
  void Load(const fs::path& file) {
    load_.Open(host_, file.string());
    load_.Wait();
  }
  std::vector<fs::path> LogFiles() const {
    std::vector<fs::path> logs;
    for (auto& e : fs::directory_iterator(start_.path()))
      if (e.path().filename().string().rfind("Log", 0) == 0) logs.push_back(e.path());
    return logs;
  }
  void RemoveLogs() {
    for (auto& p : LogFiles()) fs::remove(p);
  }
  // The one update log file of the load, normalised.
  std::string LogText() const {
    auto logs = LogFiles();
    if (logs.size() != 1) return "<" + std::to_string(logs.size()) + " log files>";
    return NormaliseTimes(ReadBytes(logs[0]));
  }
  std::vector<std::string> NormalisedMessages() const {
    std::vector<std::string> texts;
    for (const auto& t : host_.Texts()) texts.push_back(NormaliseTimes(t));
    return texts;
  }

  TempDir start_, hive_;
  ScriptedUiHost host_;
  Session session_;
  ConfigLoad load_{session_};
};

// Each fixture's log, boxes and rows, and what its outcome lets run: a setting run only when
// the file gave phones and their checks passed, a firmware run when it gave phones; a file
// without a header ends the load early.
TEST_F(LoadTest, LogMessagesAndOutcomeForEachFixture) {
  struct Case {
    const char* fixture;
    std::vector<std::string> messages;
    int rows;
    bool settingRun;
    bool firmwareRun;
    bool endedEarly;
  };
  const Case cases[] = {
      {"rejected-lines", {RejectedMessage("rejected-lines.csv")}, 3, true, true, false},
      {"bad-values", {kSyntaxMessage}, 24, false, true, false},
      {"duplicates", {kSyntaxMessage}, 11, false, true, false},
      {"time-zone-values", {kSyntaxMessage}, 7, false, true, false},
      {"rejected-and-duplicate",
       {RejectedMessage("rejected-and-duplicate.csv"), kSyntaxMessage},
       2,
       false,
       true,
       false},
      {"zero-byte-in-password",
       {RejectedMessage("zero-byte-in-password.csv")},
       2,
       true,
       true,
       false},
      {"spreadsheet-saved", {}, 4, true, true, false},
      {"two-number-lines", {}, 2, true, true, false},
      {"only-header", {}, 0, false, false, false},
      {"all-lines-rejected", {RejectedMessage("all-lines-rejected.csv")}, 0, false, false, false},
      {"heading-before-number-line",
       {HeaderMessage("heading-before-number-line.csv")},
       0,
       false,
       false,
       true},
      {"heading-in-other-wording",
       {HeaderMessage("heading-in-other-wording.csv")},
       0,
       false,
       false,
       true},
      {"only-commas", {HeaderMessage("only-commas.csv")}, 0, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    RemoveLogs();
    // Each file is loaded by a session of its own, as a window that has just opened.
    Session session;
    session.strStartDir = start_.path().string() + "/";
    ScriptedUiHost host;
    LoadOutcome outcome;
    {
      ConfigLoad load(session);
      load.Open(host, ConfigAsset(std::string(c.fixture) + ".csv").string());
      load.Wait();
      outcome = load.Outcome();
    }

    EXPECT_EQ(LogText(), ReadBytes(ConfigAsset(std::string(c.fixture) + ".log")));
    std::vector<std::string> texts;
    for (const auto& m : host.Messages()) {
      texts.push_back(NormaliseTimes(m.text));
      EXPECT_EQ(m.style, MessageStyle::kError) << m.text;
    }
    EXPECT_EQ(texts, c.messages);
    EXPECT_EQ(session.phoneTable.RowCount(), c.rows);
    EXPECT_EQ(SettingRunMayStart(outcome, c.rows), c.settingRun);
    EXPECT_EQ(FirmwareRunMayStart(outcome, c.rows), c.firmwareRun);
    EXPECT_EQ(LoadEndedEarly(outcome), c.endedEarly);
    EXPECT_FALSE(session.bPass2Running);
    EXPECT_TRUE(session.lineNumbers.empty());  // pass 2 frees it
    EXPECT_EQ(session.strConfigFileName, std::string(c.fixture) + ".csv");
    EXPECT_EQ(fs::path(session.strLogFilePath).parent_path(), start_.path());
    EXPECT_EQ(fs::path(session.strLogFilePath).filename(), session.strLogFileName);
  }
}

TEST_F(LoadTest, CellsKeepTheFileTextAndTheTimeZoneShowsItsName) {
  Load(ConfigAsset("time-zone-values.csv"));
  const char* zones[] = {
      "(GMT+09:00)Tokyo,Osaka,Sapporo", "(GMT+09:00)Tokyo,Osaka,Sapporo", "", "", "",
      "(GMT-12:00)Eniwetok,Kwajalein",  "(GMT+13:00)Nuku'alofa"};
  ASSERT_EQ(session_.phoneTable.RowCount(), 7);
  for (int r = 0; r < 7; ++r) EXPECT_EQ(session_.phoneTable.Cell(r, 26), zones[r]) << r;

  Load(ConfigAsset("bad-values.csv"));
  // The last row's values pass in the case and form the file gave them.
  PhoneTable::Row last = session_.phoneTable.GetRow(session_.phoneTable.RowCount() - 1);
  EXPECT_EQ(last[0], "-");
  EXPECT_EQ(last[1], "-");
  EXPECT_EQ(last[14], "Pass Through");
  EXPECT_EQ(last[15], "5060a");
  EXPECT_EQ(last[19], "Tone013");
  EXPECT_EQ(last[20], "g.711u");
}

TEST_F(LoadTest, RemembersTheLoadedFileForTheNextChoice) {
  EXPECT_EQ(RememberedConfigFile(), "Template.csv");
  const std::string file = ConfigAsset("spreadsheet-saved.csv").string();
  Load(file);
  EXPECT_EQ(RememberedConfigFile(), file);
  EXPECT_EQ(Registry::ReadValue("Brenmark/Telvira/ConfigFile", "SrcName"), file);
}

// A file that cannot be opened or read to its end leaves the previous load as it was.
TEST_F(LoadTest, UnreadableFileChangesNothing) {
  Load(ConfigAsset("spreadsheet-saved.csv"));
  RemoveLogs();
  for (const fs::path& bad :
       {fs::path("/proc/self/mem"), start_.path(), start_.path() / "missing.csv"}) {
    SCOPED_TRACE(bad);
    ScriptedUiHost host;
    load_.Open(host, bad.string());
    load_.Wait();
    ASSERT_EQ(host.Messages().size(), 1u);
    EXPECT_EQ(host.Messages()[0].text, "File Sharing Violation Error!");
    EXPECT_EQ(host.Messages()[0].style, MessageStyle::kPlain);
    EXPECT_EQ(session_.phoneTable.RowCount(), 4);
    EXPECT_TRUE(LogFiles().empty());
    EXPECT_EQ(load_.Outcome().result, LoadOutcome::kOpenFailed);
    EXPECT_TRUE(LoadEndedEarly(load_.Outcome()));
  }
}

TEST_F(LoadTest, UpdateLogThatCannotBeCreated) {
  Load(ConfigAsset("spreadsheet-saved.csv"));
  session_.strStartDir = (start_.path() / "gone").string() + "/";
  ScriptedUiHost host;
  load_.Open(host, ConfigAsset("duplicates.csv").string());
  load_.Wait();
  ASSERT_EQ(host.Messages().size(), 1u);
  EXPECT_EQ(NormaliseTimes(host.Messages()[0].text), "openLogYY-MM-DD-hh-mm-ss.txtfile error!");
  EXPECT_EQ(host.Messages()[0].style, MessageStyle::kError);
  EXPECT_EQ(session_.phoneTable.RowCount(), 0);
  EXPECT_EQ(load_.Outcome().result, LoadOutcome::kLogFailed);
  EXPECT_TRUE(LoadEndedEarly(load_.Outcome()));
  EXPECT_FALSE(fs::exists(start_.path() / "gone"));
}

// A file larger than any fleet's is refused before a byte of it is read (the test's file is
// sparse: it takes no room on the disk), and changes nothing, as an unreadable file does.
TEST_F(LoadTest, FileLargerThanAnyFleetIsRefusedUnread) {
  Load(ConfigAsset("spreadsheet-saved.csv"));
  RemoveLogs();
  const fs::path huge = start_.path() / "huge.csv";
  { std::ofstream(huge) << "x"; }
  fs::resize_file(huge, kConfigFileLimit + 1);
  ScriptedUiHost host;
  load_.Open(host, huge.string());
  load_.Wait();
  EXPECT_EQ(load_.Outcome().result, LoadOutcome::kTooLarge);
  ASSERT_EQ(host.Messages().size(), 1u);
  EXPECT_EQ(host.Messages()[0].text,
            "File(huge.csv) is larger than 512 MB, more than a spreadsheet holds: it was not "
            "read!");
  EXPECT_EQ(host.Messages()[0].style, MessageStyle::kError);
  EXPECT_EQ(session_.phoneTable.RowCount(), 4);
  EXPECT_TRUE(LogFiles().empty());
  EXPECT_TRUE(LoadEndedEarly(load_.Outcome()));
}

// Something that never ends (a device, a pipe) is read no further than the limit.
TEST(ReadConfigFileText, StopsAtTheLimit) {
  std::string text;
  // A device that never ends (or a FIFO that would hang) is not even opened.
  EXPECT_EQ(ReadConfigFileText("/dev/zero", text, 1 << 20), ConfigFileRead::kCannotOpen);
  EXPECT_TRUE(text.empty());
  EXPECT_EQ(ReadConfigFileText(ConfigAsset("only-header.csv"), text, 1 << 20),
            ConfigFileRead::kRead);
  EXPECT_FALSE(text.empty());
  const std::size_t size = text.size();
  EXPECT_EQ(ReadConfigFileText(ConfigAsset("only-header.csv"), text, size), ConfigFileRead::kRead);
  EXPECT_EQ(ReadConfigFileText(ConfigAsset("only-header.csv"), text, size - 1),
            ConfigFileRead::kTooLarge);
}

// A file large enough to be read on every core at once comes out byte for byte, its last
// piece short, and the limit still holds.
TEST(ReadConfigFileText, ALargeFileReadInPiecesIsWhole) {
  const TempDir dir("large-file");
  const std::filesystem::path path = dir.path() / "large.csv";
  std::string bytes((std::size_t{20} << 20) + 12345, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 131) >> 7);
  std::ofstream(path, std::ios::binary) << bytes;
  std::string text;
  ASSERT_EQ(ReadConfigFileText(path, text, bytes.size()), ConfigFileRead::kRead);
  EXPECT_TRUE(text == bytes);
  EXPECT_EQ(ReadConfigFileText(path, text, bytes.size() - 1), ConfigFileRead::kTooLarge);
}

// Pass 2 shows its message from its own thread after the log is complete; the session is not
// idle until the message is answered, and File > Open does nothing meanwhile.
TEST_F(LoadTest, PassTwoRunsOnItsOwnThread) {
  host_.Hold();
  load_.Open(host_, ConfigAsset("bad-values.csv").string());
  ASSERT_TRUE(host_.WaitForMessages(1));
  EXPECT_TRUE(session_.bPass2Running);
  EXPECT_FALSE(session_.Idle());
  EXPECT_NE(host_.Messages()[0].thread, std::this_thread::get_id());
  EXPECT_EQ(LogText(), ReadBytes(ConfigAsset("bad-values.log")));

  load_.Open(host_, ConfigAsset("duplicates.csv").string());
  EXPECT_EQ(RememberedConfigFile(), ConfigAsset("bad-values.csv").string());

  host_.Release();
  load_.Wait();
  EXPECT_FALSE(session_.bPass2Running);
  EXPECT_TRUE(load_.Outcome().checksFailed);
  EXPECT_TRUE(FirmwareRunMayStart(load_.Outcome(), session_.phoneTable.RowCount()));
  EXPECT_FALSE(SettingRunMayStart(load_.Outcome(), session_.phoneTable.RowCount()));
}

// A load on its worker: Open returns at once, pass 1's box comes from the load's thread while
// the session is not idle, and the progress goes through the steps in order, each told only
// when its percentage grew.
TEST_F(LoadTest, ALoadOnItsWorkerRunsBothPassesThere) {
  std::vector<std::pair<LoadStep, int>> steps;
  load_.SetProgress([&steps](LoadStep step, int percent) { steps.emplace_back(step, percent); });
  host_.Hold();
  load_.OpenOnWorker(host_, ConfigAsset("rejected-and-duplicate.csv").string());
  EXPECT_TRUE(session_.bPass2Running);
  ASSERT_TRUE(host_.WaitForMessages(1));
  EXPECT_NE(host_.Messages()[0].thread, std::this_thread::get_id());
  EXPECT_EQ(NormaliseTimes(host_.Messages()[0].text),
            RejectedMessage("rejected-and-duplicate.csv"));
  EXPECT_TRUE(session_.bPass2Running);
  // Nothing else starts meanwhile.
  load_.OpenOnWorker(host_, ConfigAsset("duplicates.csv").string());
  host_.Release();
  load_.Wait();
  EXPECT_FALSE(session_.bPass2Running);
  EXPECT_EQ(session_.phoneTable.RowCount(), 2);
  EXPECT_EQ(LogText(), ReadBytes(ConfigAsset("rejected-and-duplicate.log")));
  ASSERT_FALSE(steps.empty());
  EXPECT_EQ(steps.front(), std::make_pair(LoadStep::kReadingFile, 0));
  EXPECT_EQ(steps.back(), std::make_pair(LoadStep::kChecking, 100));
  EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));
}

TEST_F(LoadTest, ANewLoadReplacesThePrevious) {
  Load(ConfigAsset("duplicates.csv"));
  EXPECT_EQ(session_.phoneTable.RowCount(), 11);
  Load(ConfigAsset("spreadsheet-saved.csv"));
  EXPECT_EQ(session_.phoneTable.RowCount(), 4);
  EXPECT_EQ(session_.phoneTable.Cell(0, 3), "192.168.1.101");
  EXPECT_TRUE(SettingRunMayStart(load_.Outcome(), session_.phoneTable.RowCount()));
}

// Two loads in one folder within one second (two windows, a window and a cron job): each has
// its own update log; none empties another's.
TEST_F(LoadTest, ALogOfTheSameSecondIsNeverReplaced) {
  // Another process's logs for this second and the next few, there before this load starts.
  const std::time_t now = std::time(nullptr);
  const std::string other = "another load's report\r\n";
  std::vector<fs::path> others;
  for (int s = 0; s < 5; ++s) {
    others.push_back(start_.path() / ("Log" + FormatLocalTime(kFileTimeFormat, now + s) + ".txt"));
    WriteBinaryFile(others.back(), other);
  }
  Load(ConfigAsset("spreadsheet-saved.csv"));
  for (const fs::path& path : others) EXPECT_EQ(ReadBytes(path), other) << path;
  EXPECT_TRUE(session_.strLogFileName.ends_with("-2.txt")) << session_.strLogFileName;
  EXPECT_EQ(load_.Outcome().logPath, session_.strStartDir + session_.strLogFileName);
  EXPECT_EQ(NormaliseTimes(ReadBytes(session_.strStartDir + session_.strLogFileName)),
            ReadBytes(ConfigAsset("spreadsheet-saved.log")));
}

// One cell as a CP932 file and a UTF-8 file hold it; cp932 is null when CP932 has no bytes for
// it. The SIP domain name (item 14, at most 32 bytes) takes any text.
struct EncodedCell {
  const char* what;
  std::string utf8;
  const char* cp932;
};

std::string FullWidthA(int count) {
  std::string utf8;
  for (int i = 0; i < count; ++i) utf8 += "\xE3\x82\xA2";  // "ア", 2 bytes in CP932
  return utf8;
}

// A file of one phone whose SIP domain name is cell, with the bytes it begins with.
std::string OnePhoneFile(const std::string& start, const std::string& cell) {
  std::vector<std::string> items = GoodItems();
  items[13] = cell;
  return start + NumberLineText() + "\r\n" + HeadingLineText() + "\r\n" + JoinItems(items) + "\r\n";
}

constexpr const char* kRefusedDomain =
    "Line3:\tSIP domain name(item14) include invalid character like[\\,+,=,%,!,#,@,$]!\r\n";

// The same cell saved as CP932, as UTF-8 (chosen with --encoding utf-8: without a mark such
// bytes read as CP932 too) and as UTF-8 with a byte-order mark reaches the table as the same
// CP932 bytes, and its length is counted in those bytes; a character CP932 cannot hold is
// refused on its line by the item's character check.
TEST_F(LoadTest, CellsOfEachEncodingReachTheTableAsCp932) {
  const std::string bom = "\xEF\xBB\xBF";
  std::string thirtyTwoBytes;
  for (int i = 0; i < 16; ++i) thirtyTwoBytes += "\x83\x41";
  const EncodedCell cells[] = {
      {"ASCII", "voip.lan", "voip.lan"},
      {"half-width katakana", "\xEF\xBE\x94\xEF\xBE\x8F\xEF\xBE\x80\xEF\xBE\x9E",
       "\xD4\xCF\xC0\xDE"},
      {"full-width katakana", "\xE3\x83\xA4\xE3\x83\x9E\xE3\x83\x80", "\x83\x84\x83\x7D\x83\x5F"},
      // 48 bytes of UTF-8, 32 of CP932: the field is a byte field of the phone's code page.
      {"16 full-width letters", FullWidthA(16), thirtyTwoBytes.c_str()},
      {"Latin letter with an accent", "M\xC3\xBCller.lan", nullptr},
  };
  struct Saved {
    const char* as;
    bool utf8;
    std::string start;
  } savings[] = {{"CP932", false, ""}, {"UTF-8", true, ""}, {"UTF-8 with mark", true, bom}};
  for (const EncodedCell& cell : cells) {
    for (const Saved& saved : savings) {
      if (!saved.utf8 && cell.cp932 == nullptr) continue;
      SCOPED_TRACE(std::string(cell.what) + " saved as " + saved.as);
      RemoveLogs();
      session_.fileEncodingChoice =
          saved.utf8 && saved.start.empty() ? EncodingChoice::kUtf8 : EncodingChoice::kAuto;
      const fs::path file = start_.path() / "fleet.csv";
      WriteBinaryFile(file, OnePhoneFile(saved.start, saved.utf8 ? cell.utf8 : cell.cp932));
      Load(file);
      const std::string log = LogText();
      // Chosen or marked, UTF-8 is what the log says the file was read as.
      const bool readAsUtf8 = saved.utf8;
      EXPECT_EQ(log.rfind(saved.start, 0), 0u) << "the log begins as the file does";
      EXPECT_EQ(log.find("Read file(fleet.csv) as UTF-8") != std::string::npos, readAsUtf8);
      if (cell.cp932 == nullptr) {
        EXPECT_EQ(session_.phoneTable.RowCount(), 0);
        EXPECT_NE(log.find(kRefusedDomain), std::string::npos) << log;
        continue;
      }
      ASSERT_EQ(session_.phoneTable.RowCount(), 1) << log;
      EXPECT_EQ(session_.phoneTable.Cell(0, 13), cell.cp932);
      EXPECT_TRUE(SettingRunMayStart(load_.Outcome(), 1));
    }
  }
  // One letter more is one full-width letter too many.
  session_.fileEncodingChoice = EncodingChoice::kUtf8;
  WriteBinaryFile(start_.path() / "long.csv", OnePhoneFile("", FullWidthA(17)));
  Load(start_.path() / "long.csv");
  EXPECT_EQ(session_.phoneTable.RowCount(), 0);
}

// An encoding is never guessed. A CP932 file whose only katakana "ﾃｼ" (C3 BC) are also UTF-8
// "ü" stops the load under auto: the message shows the cell both ways and how to choose, and
// the previous load stays. Chosen, each reading loads as it says; one katakana more that is no
// UTF-8 makes the whole file CP932 under auto.
TEST_F(LoadTest, AFileValidInBothEncodingsIsNotGuessed) {
  WriteBinaryFile(start_.path() / "good.csv", OnePhoneFile("", "voip.lan"));
  Load(start_.path() / "good.csv");
  ASSERT_EQ(session_.phoneTable.RowCount(), 1);
  RemoveLogs();
  host_.Clear();

  WriteBinaryFile(start_.path() / "both.csv", OnePhoneFile("", "\xC3\xBC"));
  Load(start_.path() / "both.csv");
  EXPECT_EQ(load_.Outcome().result, LoadOutcome::kEncodingUnclear);
  ASSERT_EQ(host_.Messages().size(), 1u);
  EXPECT_EQ(host_.Messages()[0].text,
            "File(both.csv) reads as CP932 and as UTF-8, with different characters: line 3, "
            "item 14 reads \"\xEF\xBE\x83\xEF\xBD\xBC\" as CP932 and \"\xC3\xBC\" as UTF-8.\n"
            "Choose the encoding it was saved in: --encoding cp932 or --encoding utf-8 (in the "
            "window: the encoding chosen with File > Open).");
  EXPECT_EQ(session_.phoneTable.RowCount(), 1) << "the previous load stays";
  EXPECT_TRUE(LogFiles().empty());

  session_.fileEncodingChoice = EncodingChoice::kCp932;
  Load(start_.path() / "both.csv");
  ASSERT_EQ(session_.phoneTable.RowCount(), 1);
  EXPECT_EQ(session_.phoneTable.Cell(0, 13), "\xC3\xBC");
  EXPECT_EQ(session_.configFileEncoding, TextEncoding::kCp932);

  RemoveLogs();
  session_.fileEncodingChoice = EncodingChoice::kUtf8;
  Load(start_.path() / "both.csv");
  EXPECT_EQ(session_.configFileEncoding, TextEncoding::kUtf8);
  EXPECT_EQ(session_.phoneTable.RowCount(), 0);
  EXPECT_NE(LogText().find(kRefusedDomain), std::string::npos);
  EXPECT_EQ(LogText().rfind("Read file(both.csv) as UTF-8, converted to CP932.\r\n\r\n", 0), 0u);

  session_.fileEncodingChoice = EncodingChoice::kAuto;
  RemoveLogs();
  WriteBinaryFile(start_.path() / "cp932.csv", OnePhoneFile("", "\xC3\xBC\xD4"));
  Load(start_.path() / "cp932.csv");
  EXPECT_EQ(session_.configFileEncoding, TextEncoding::kCp932);
  ASSERT_EQ(session_.phoneTable.RowCount(), 1);
  EXPECT_EQ(session_.phoneTable.Cell(0, 13), "\xC3\xBC\xD4");
}

// The update log follows the configuration file: a cell it quotes is written as the file held it.
TEST_F(LoadTest, UpdateLogQuotesCellsInTheFilesEncoding) {
  struct Case {
    const char* what;
    std::string id;
  } cases[] = {{"UTF-8", "\xEF\xBE\x94\xEF\xBE\x8F\xEF\xBE\x80"}, {"CP932", "\xD4\xCF\xC0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RemoveLogs();
    std::vector<std::string> first = GoodItems(), second = GoodItems();
    first[5] = second[5] = c.id;
    second[3] = "192.168.1.102";
    second[4] = "2002";
    WriteBinaryFile(start_.path() / "same-id.csv",
                    std::string(NumberLineText()) + "\r\n" + HeadingLineText() + "\r\n" +
                        JoinItems(first) + "\r\n" + JoinItems(second) + "\r\n");
    Load(start_.path() / "same-id.csv");
    EXPECT_NE(LogText().find("Digest Authentic ID(" + c.id + ") duplicate entries: line3, line4"),
              std::string::npos)
        << LogText();
  }
}

TEST_F(LoadTest, TheLoadListsItsProblemsAndSaysWhenItHasEnded) {
  struct Case {
    const char* fixture;
    std::vector<std::tuple<std::int32_t, int, int>> problems;  // line, row, column
  };
  const Case cases[] = {
      // The refused line first, then the two rows of the duplicate pair, in file order.
      {"rejected-and-duplicate",
       {{4, -1, col::kIpAddress}, {3, 0, col::kIpAddress}, {5, 1, col::kIpAddress}}},
      {"spreadsheet-saved", {}},
      {"heading-before-number-line", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    ScriptedUiHost host;
    std::atomic<int> ended{0};
    load_.SetLoadEnded([&ended] { ++ended; });
    load_.Open(host, ConfigAsset(std::string(c.fixture) + ".csv").string());
    load_.Wait();
    EXPECT_EQ(ended.load(), 1);
    std::vector<std::tuple<std::int32_t, int, int>> got;
    for (const LoadProblem& p : load_.Outcome().problems) got.emplace_back(p.line, p.row, p.column);
    EXPECT_EQ(got, c.problems);
  }
  // The counter of the cases is gone: the next load must not count into it.
  load_.SetLoadEnded({});
  // The messages are the log's: the refused line's reason and the duplicate group's line.
  ScriptedUiHost host;
  load_.Open(host, ConfigAsset("rejected-and-duplicate.csv").string());
  load_.Wait();
  ASSERT_EQ(load_.Outcome().problems.size(), 3u);
  EXPECT_EQ(load_.Outcome().problems[0].message,
            "IP address(item4) value empty! pls check config file!");
  EXPECT_EQ(load_.Outcome().problems[2].message,
            "IP address(192.168.1.101) duplicate entries: line3, line5");
}

// A large CSV file is read in pieces on several threads; one quoted cell makes the same
// fleet be read by one reader. Both loads must give the same log, problems and table: line
// numbers, refused lines, duplicates across pieces and bad values counted as one reader
// counts them.
TEST_F(LoadTest, AFleetReadInPiecesReportsAsOneReader) {
  auto Fleet = [](bool quoted) {
    std::string text = NumberLineText() + "\r\n" + HeadingLineText() + "\r\n";
    for (int i = 0; i < 30000; ++i) {
      std::vector<std::string> items = GoodItems();
      items[2] = "00:1f:c6:" + std::to_string(10 + i / 1000) + ":" + std::to_string(i % 1000);
      items[3] = "10.1." + std::to_string(i / 250) + "." + std::to_string(i % 250);
      if (i % 7001 == 6000) items[3] = "10.1.0.3";  // the address of an earlier line
      if (i % 3001 == 100) items[0] = "x";          // refused
      if (i % 2003 == 5) items[20] = "G.7";         // a bad codec
      if (i == 0 && quoted) items[13] = "\"" + items[13] + "\"";
      items[4] = std::to_string(100000 + i);
      items[5] = "user" + std::to_string(i);
      text += JoinItems(items) + (i % 4999 == 17 ? "\n\r\n , ,\n" : "\r\n");
    }
    return text;
  };
  struct Loaded {
    std::string log;
    std::vector<std::tuple<std::int32_t, int, int, std::string>> problems;
    std::vector<std::int32_t> rowLines;
    int rows;
    std::string lastRow;
  };
  auto LoadOf = [&](bool quoted) {
    // The same name: the log names the file.
    const fs::path folder = start_.path() / (quoted ? "quoted" : "plain");
    fs::create_directory(folder);
    const fs::path file = folder / "fleet.csv";
    std::ofstream(file, std::ios::binary) << Fleet(quoted);
    RemoveLogs();
    Load(file);
    Loaded got{LogText(), {}, load_.Outcome().rowLines, session_.phoneTable.RowCount(), {}};
    for (const LoadProblem& p : load_.Outcome().problems)
      got.problems.emplace_back(p.line, p.row, p.column, p.message);
    got.lastRow = JoinItems([&] {
      std::vector<std::string> cells;
      for (const std::string& cell : session_.phoneTable.GetRow(got.rows - 1))
        cells.push_back(cell);
      return cells;
    }());
    return got;
  };
  const Loaded pieces = LoadOf(false);
  const Loaded whole = LoadOf(true);
  EXPECT_EQ(pieces.log, whole.log);
  EXPECT_EQ(pieces.problems, whole.problems);
  EXPECT_EQ(pieces.rowLines, whole.rowLines);
  EXPECT_EQ(pieces.rows, whole.rows);
  EXPECT_EQ(pieces.lastRow, whole.lastRow);
  // The fleet has each kind of problem, far into the file.
  EXPECT_NE(whole.log.find("\r\nLine27124:\tUpdate result(item1)"), std::string::npos);
  EXPECT_NE(whole.log.find("duplicate entries: line6, line6007, line13010, line20013, line27018"),
            std::string::npos);
  EXPECT_NE(whole.log.find("\r\nline28062: Audio type(item21)"), std::string::npos);
}

}  // namespace

// Loading an address file through the dialog's logic: messages, the error report in the update
// log file, which check boxes end enabled, and the layout of the FDB and phone-book buffers.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/session.h"
#include "config/sheet_file.h"
#include "platform/registry.h"
#include "push/address_file_reader.h"
#include "push/update_setting_options.h"
#include "push_test_env.h"
#include "support/scripted_ui_host.h"

namespace {

std::string Asset(const std::string& name) { return std::string(TELVIRA_ASSETS) + "/push/" + name; }

// The 16-byte text at buffer + at, up to its first zero.
std::string TextAt(const std::uint8_t* buffer, std::size_t at) {
  // A text that fills its field has no zero after it, so the length is capped at 16 rather than
  // found with strlen, which would run on into the next field.
  const char* p = reinterpret_cast<const char*>(buffer + at);
  return std::string(p, strnlen(p, 16));
}

// Here size is the end index in the buffer, not a length counted from from; callers pass the
// offset just past the last expected entry and the size of the whole buffer.
bool AllZeroFrom(const std::uint8_t* buffer, std::size_t from, std::size_t size) {
  for (std::size_t i = from; i < size; ++i) {
    if (buffer[i] != 0) return false;
  }
  return true;
}

// Each test runs the dialog's logic without a window: the messages land in ui_, and the loaded
// entries in the session_ buffers, where the tests read them back byte by byte.
class AddressFileTest : public PushTestEnv {
 protected:
  // The object works on the fixture's session_, passed for both of its session parameters, so what
  // a load puts there outlives the options object and is seen by the next one made in the same
  // test.
  UpdateSettingOptions MakeOptions() { return UpdateSettingOptions(ui_, session_, session_); }
  std::string WriteFile(const std::string& name, const std::string& text) {
    const std::string path = (dir_ / name).string();
    WriteBinaryFile(path, text);
    return path;
  }
  // Messages pile up over all loads of a test until Clear is called, so a test with two loads
  // looks at Texts()[1] or back() for the second.
  ScriptedUiHost ui_;
};

TEST_F(AddressFileTest, TemplateFileLoadsBothParts) {
  UpdateSettingOptions options = MakeOptions();
  const std::string path = Asset("template-three-entries.csv");
  options.LoadAddressFile(path);

  EXPECT_EQ(ui_.Texts(),
            std::vector<std::string>{"Note:\n\nFdb record count: 3\nPhonebook record count: 3"});
  // The counts are told as information, not as an error; the error style is kept for loads that
  // are refused.
  EXPECT_EQ(ui_.Messages()[0].style, MessageStyle::kInformation);
  EXPECT_TRUE(options.IsFdbEnabled());
  EXPECT_TRUE(options.IsPhoneBookEnabled());
  EXPECT_EQ(options.AddressPath(), path);
  // A successful load also stores the full path in the profile, so it outlasts this options
  // object.
  EXPECT_EQ(Profile::GetString("AddressFile", "SrcName", ""), path);
  EXPECT_EQ(session_.nPhoneBookCount, 3);
  // A plain load leaves the log untouched: the report heading is expected only where there is
  // something to report.
  EXPECT_EQ(LogText(), "");

  // FDB entry: address at 0, number at 16; phone-book entry: number at 0, name at 16.
  const char* names[] = {"Alice", "Bob", "Carol"};
  // Each entry is 32 bytes, two texts of 16, so entry 2 begins at 64 and its second text at 80.
  // Both parts swap the order of the file's columns: the file has number then address, and name
  // then number, while the buffers hold address then number, and number then name.
  for (int k = 0; k < 3; ++k) {
    const std::string n = std::to_string(2001 + k);
    EXPECT_EQ(TextAt(session_.byFdbBuffer.data(), 32 * k), "192.168.1.10" + std::to_string(1 + k));
    EXPECT_EQ(TextAt(session_.byFdbBuffer.data(), 32 * k + 16), n);
    EXPECT_EQ(TextAt(session_.byPhoneBookBuffer.data(), 32 * k), n);
    EXPECT_EQ(TextAt(session_.byPhoneBookBuffer.data(), 32 * k + 16), names[k]);
  }
  // Three entries of 32 bytes end at 96; from there to the end both buffers must be zero, since an
  // all-zero entry is how an unused place looks.
  EXPECT_TRUE(AllZeroFrom(session_.byFdbBuffer.data(), 96, session_.byFdbBuffer.size()));
  EXPECT_TRUE(
      AllZeroFrom(session_.byPhoneBookBuffer.data(), 96, session_.byPhoneBookBuffer.size()));
}

// Entries are ordered by column pair first and by line second, so a number further down the file
// can land earlier in the buffer. The file has no phone-book entry, which leaves that check box
// off and the count at 0 while the FDB part still loads.
TEST_F(AddressFileTest, EntriesAreGroupedByColumnPair) {
  UpdateSettingOptions options = MakeOptions();
  options.LoadAddressFile(Asset("pair-3-before-pair-1.csv"));
  EXPECT_TRUE(options.IsFdbEnabled());
  EXPECT_FALSE(options.IsPhoneBookEnabled());
  // Line 6's pair 1 comes before line 5's pair 3.
  EXPECT_EQ(TextAt(session_.byFdbBuffer.data(), 0), "10.0.0.6");
  // The number belonging to the address at 0, so both halves of an entry must move together when
  // the pairs are sorted.
  EXPECT_EQ(TextAt(session_.byFdbBuffer.data(), 16), "1006");
  EXPECT_EQ(TextAt(session_.byFdbBuffer.data(), 32), "10.0.0.5");
  EXPECT_EQ(TextAt(session_.byFdbBuffer.data(), 48), "3005");
  EXPECT_EQ(session_.nPhoneBookCount, 0);
}

TEST_F(AddressFileTest, BadLinesAreReportedWithTheirNumbersAndNothingLoads) {
  // A marker no earlier load put there: if a refused file cleared or partly filled the buffer,
  // this byte would change. It is checked again at the end of the test.
  session_.byFdbBuffer[0] = 0x55;
  UpdateSettingOptions options = MakeOptions();
  options.LoadAddressFile(Asset("fdb-phone-number-with-letter.csv"));

  // The box names the address file and the log without their folders and gives no detail; the
  // reasons for each line go to the log.
  EXPECT_EQ(ui_.Texts(),
            std::vector<std::string>{"Address csv file(fdb-phone-number-with-letter.csv) error! \n"
                                     "Please check in the log file(Log26-01-02-03-04-05.txt)!"});
  EXPECT_EQ(ui_.Messages()[0].style, MessageStyle::kError);
  EXPECT_EQ(NormalisedLog(),
            "============ Address csv file(fdb-phone-number-with-letter.csv) error report "
            "=======\r\n"
            "[NOTE: Here line number means the Excel's row!]\r\n\r\n"
            "STAMP\r\n"
            "Line4: FDB phonenumber format error! It must be sequence of [0-9]!\r\n"
            "Line6: FDB ipaddress format error! The format is IPv4!\r\n"
            "\r\n\r\n");
  EXPECT_FALSE(options.IsFdbEnabled());
  EXPECT_FALSE(options.IsPhoneBookEnabled());
  EXPECT_EQ(options.AddressPath(), "");
  EXPECT_EQ(session_.byFdbBuffer[0], 0x55);
}

// Without its header line a file is refused as a whole, with no line numbers. The same text goes
// to the screen and to the log, and in the log it has no line end after it.
TEST_F(AddressFileTest, FileWithoutHeaderIsRefused) {
  UpdateSettingOptions options = MakeOptions();
  options.LoadAddressFile(Asset("no-voip-fdb-line.csv"));
  const std::string text =
      "Read file(no-voip-fdb-line.csv) error!! Please check the file's format!";
  EXPECT_EQ(ui_.Texts(), std::vector<std::string>{text});
  EXPECT_EQ(LogText(),
            "============ Address csv file(no-voip-fdb-line.csv) error report =======\r\n"
            "[NOTE: Here line number means the Excel's row!]\r\n\r\n" +
                text);
  EXPECT_FALSE(options.IsFdbEnabled());
  EXPECT_FALSE(options.IsPhoneBookEnabled());
}

TEST_F(AddressFileTest, OverTheLimitShowsTheCountThenRefusesAndKeepsTheBuffers) {
  // A short header is enough here: the second line names one column pair and none of the
  // phone-book columns.
  std::string text = "VoIP_FDB\nPhone#,IPaddress\n";
  for (int i = 0; i < 101; ++i)
    text += std::to_string(3000 + i) + ",10.0.1." + std::to_string(i) + "\n";
  const std::string path = WriteFile("fdb-101.csv", text);
  session_.byFdbBuffer[0] = 0x55;
  session_.byPhoneBookBuffer[0] = 0x66;
  UpdateSettingOptions options = MakeOptions();
  options.LoadAddressFile(path);
  // Two boxes in a fixed order: the counts as found, then the refusal. ASSERT is needed because
  // the checks below index both.
  ASSERT_EQ(ui_.Messages().size(), 2u);
  EXPECT_EQ(ui_.Texts()[0], "Note:\n\nFdb record count: 101\nPhonebook record count: 0");
  EXPECT_EQ(ui_.Texts()[1],
            "Internal phonebook or FDB record number is beyond the allowed maximum(phonebook:20 ; "
            "FDB: 100)! Please check fdb-101.csv file!");
  EXPECT_EQ(ui_.Messages()[1].style, MessageStyle::kError);
  EXPECT_FALSE(options.IsFdbEnabled());
  EXPECT_FALSE(options.IsPhoneBookEnabled());
  // The limit must be checked before anything is copied: both markers survive, the one of the
  // phone book too, although that part had no entries and was within its limit.
  EXPECT_EQ(session_.byFdbBuffer[0], 0x55);
  EXPECT_EQ(session_.byPhoneBookBuffer[0], 0x66);
}

TEST_F(AddressFileTest, ExactlyTheLimitsLoad) {
  std::string text = "VoIP_FDB\nPhone#\n";
  // The first 20 lines carry both parts. Ten commas after the address skip fields 3 to 11, so the
  // name lands in field 12 and its number in field 13; the other 80 lines stop after field 2.
  for (int i = 0; i < 100; ++i) {
    text += std::to_string(3000 + i) + ",10.0.1." + std::to_string(i);
    text += i < 20 ? ",,,,,,,,,,Name" + std::to_string(i) + "," + std::to_string(4000 + i) : "";
    text += "\n";
  }
  UpdateSettingOptions options = MakeOptions();
  options.LoadAddressFile(WriteFile("limits.csv", text));
  EXPECT_EQ(ui_.Texts(),
            std::vector<std::string>{"Note:\n\nFdb record count: 100\nPhonebook record count: 20"});
  EXPECT_EQ(session_.nPhoneBookCount, 20);
  // The last FDB entry, number 100, begins at 32 * 99 = 3168; the name of phone-book entry 20 is
  // at 32 * 19 + 16 = 624. An off-by-one in the limit or in the copying shows at these places.
  EXPECT_EQ(TextAt(session_.byFdbBuffer.data(), 32 * 99), "10.0.1.99");
  EXPECT_EQ(TextAt(session_.byPhoneBookBuffer.data(), 32 * 19 + 16), "Name19");
}

// A shorter second file must wipe the longer first one: after one entry of 32 bytes the rest of
// each buffer is zero, so entries 2 and 3 of the first load cannot stay behind it.
TEST_F(AddressFileTest, SecondLoadLeavesNothingOfTheFirst) {
  UpdateSettingOptions options = MakeOptions();
  options.LoadAddressFile(Asset("template-three-entries.csv"));
  options.LoadAddressFile(Asset("one-fdb-one-phonebook.csv"));
  EXPECT_EQ(session_.nPhoneBookCount, 1);
  EXPECT_TRUE(AllZeroFrom(session_.byFdbBuffer.data(), 32, session_.byFdbBuffer.size()));
  EXPECT_TRUE(
      AllZeroFrom(session_.byPhoneBookBuffer.data(), 32, session_.byPhoneBookBuffer.size()));
  // A load with no phone-book entry sets the count to none as well.
  options.LoadAddressFile(Asset("pair-3-before-pair-1.csv"));
  EXPECT_EQ(session_.nPhoneBookCount, 0);
  EXPECT_TRUE(AllZeroFrom(session_.byPhoneBookBuffer.data(), 0, session_.byPhoneBookBuffer.size()));
}

// The log has to open before a load changes anything. With the log gone, the second file is not
// taken and the first load stays complete: both boxes on and a count of 3, not the 1 of the second
// file.
TEST_F(AddressFileTest, MissingUpdateLogChangesNothing) {
  UpdateSettingOptions options = MakeOptions();
  options.LoadAddressFile(Asset("template-three-entries.csv"));
  std::filesystem::remove(session_.strLogFilePath);
  options.LoadAddressFile(Asset("one-fdb-one-phonebook.csv"));
  ASSERT_EQ(ui_.Messages().size(), 2u);
  EXPECT_EQ(ui_.Texts()[1], "Open Log26-01-02-03-04-05.txt file error!");
  EXPECT_EQ(ui_.Messages()[1].style, MessageStyle::kError);
  EXPECT_TRUE(options.IsFdbEnabled());
  EXPECT_TRUE(options.IsPhoneBookEnabled());
  EXPECT_EQ(session_.nPhoneBookCount, 3);
}

// Unlike a missing log, an address file that cannot be opened undoes the state of the earlier
// load: both boxes go off and the path is emptied. The message has the plain style, not the error
// one.
TEST_F(AddressFileTest, AddressFileThatCannotBeOpened) {
  UpdateSettingOptions options = MakeOptions();
  options.LoadAddressFile(Asset("template-three-entries.csv"));
  options.LoadAddressFile((dir_ / "gone.csv").string());
  EXPECT_EQ(ui_.Texts().back(), "File Sharing Violation Error!");
  EXPECT_EQ(ui_.Messages().back().style, MessageStyle::kPlain);
  EXPECT_FALSE(options.IsFdbEnabled());
  EXPECT_FALSE(options.IsPhoneBookEnabled());
  EXPECT_EQ(options.AddressPath(), "");
}

// A file larger than any fleet's is refused before it is read; one that never ends (a device,
// a pipe) is read no further than the limit.
TEST_F(AddressFileTest, FileLargerThanTheLimitIsNotRead) {
  UpdateSettingOptions options = MakeOptions();
  options.LoadAddressFile(Asset("template-three-entries.csv"));
  const std::filesystem::path huge = dir_ / "huge.csv";
  { std::ofstream(huge) << "VoIP_FDB,,,,,,,,,,,ADDRESS,\n"; }
  // Sets the length to one byte past the limit without writing that much data. The header line at
  // the start is good, so the size alone must lead to the refusal.
  std::filesystem::resize_file(huge, kAddressFileLimit + 1);
  // The entries of the first load, kept to show that the refusal turns the boxes off but leaves
  // the buffer's bytes alone.
  const std::vector<std::uint8_t> fdb(session_.byFdbBuffer.begin(), session_.byFdbBuffer.end());
  // Drops the count message of the first load, so that the refusal is the single message left.
  ui_.Clear();
  options.LoadAddressFile(huge.string());
  ASSERT_EQ(ui_.Messages().size(), 1u);
  EXPECT_EQ(ui_.Texts()[0],
            "File(huge.csv) is larger than 512 MB, more than a spreadsheet holds: it was not "
            "read!");
  EXPECT_EQ(ui_.Messages()[0].style, MessageStyle::kError);
  EXPECT_FALSE(options.IsFdbEnabled());
  EXPECT_FALSE(options.IsPhoneBookEnabled());
  EXPECT_EQ(std::vector<std::uint8_t>(session_.byFdbBuffer.begin(), session_.byFdbBuffer.end()),
            fdb);

  // The reader is used directly here to pass it a limit of its own, 1 << 20 bytes or 1 MB.
  CAddressFileReader reader(ui_);
  // A device that never ends is not even opened.
  EXPECT_EQ(reader.OpenAddressFile("/dev/zero", EncodingChoice::kAuto, 1 << 20),
            SheetOpen::kCannotOpen);
  // The same reader and the same limit accept a small regular file, so a failed open does not
  // spoil the object for the next one.
  EXPECT_EQ(
      reader.OpenAddressFile(Asset("template-three-entries.csv"), EncodingChoice::kAuto, 1 << 20),
      SheetOpen::kRead);
}

TEST_F(AddressFileTest, OpenAskStartsWithTheLastFileAndCancelChangesNothing) {
  UpdateSettingOptions options = MakeOptions();
  // With no file loaded yet, the proposal is the name of the template.
  EXPECT_EQ(UpdateSettingOptions::ProposedAddressFile(), "TemplateAddress.csv");
  // nullopt stands for a dialog that was cancelled: no message appears and no box changes.
  options.OnAddressFileChosen(std::nullopt);
  EXPECT_TRUE(ui_.Messages().empty());
  EXPECT_FALSE(options.IsFdbEnabled());

  options.OnAddressFileChosen(Asset("template-three-entries.csv"));
  EXPECT_TRUE(options.IsFdbEnabled());
  // Cancelling after a load keeps its boxes on and leaves its file as the next proposal.
  options.OnAddressFileChosen(std::nullopt);
  EXPECT_EQ(UpdateSettingOptions::ProposedAddressFile(), Asset("template-three-entries.csv"));
  EXPECT_TRUE(options.IsFdbEnabled());
}

// An address file of one FDB pair and one phone-book entry, beginning with start.
std::string OneEntryFile(const std::string& start, const std::string& number,
                         const std::string& name) {
  return start +
         "VoIP_FDB,,,,,,,,,,,ADDRESS,\r\n"
         "Phone#,IPaddress,Phone#,IPaddress,Phone#,IPaddress,Phone#,IPaddress,Phone#,IPaddress,,"
         "Name,Phone#\r\n" +
         number + ",192.168.1.101,,,,,,,,,," + name + ",2001\r\n";
}

// The phone-book name ﾔﾏﾀﾞ saved as CP932, as UTF-8 and as UTF-8 with a mark goes into the buffer
// as the same CP932 bytes; a character CP932 cannot hold is refused by the check of its field.
TEST_F(AddressFileTest, EachEncodingGivesTheSameCp932Entries) {
  // Four half-width characters, the voicing mark being one of its own: 4 bytes in CP932 but 12 in
  // UTF-8. Both lengths fit a 16-byte field, so the comparison below would catch a text stored
  // without conversion.
  const std::string yamadaCp932 = "\xD4\xCF\xC0\xDE";
  const std::string yamadaUtf8 = "\xEF\xBE\x94\xEF\xBE\x8F\xEF\xBE\x80\xEF\xBE\x9E";
  struct Case {
    const char* what;
    std::string bytes;
    bool noted;  // the log says the file was read as UTF-8
  } cases[] = {
      {"CP932", OneEntryFile("", "2001", yamadaCp932), false},
      {"UTF-8", OneEntryFile("", "2001", yamadaUtf8), true},
      {"UTF-8 with mark", OneEntryFile("\xEF\xBB\xBF", "2001", yamadaUtf8), true},
  };
  // The log and the phone-book buffer are emptied for each case; otherwise the name loaded by one
  // case could pass for the result of the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBinaryFile(session_.strLogFilePath, "");
    session_.byPhoneBookBuffer.fill(0);
    UpdateSettingOptions options = MakeOptions();
    options.LoadAddressFile(WriteFile("book.csv", c.bytes));
    EXPECT_TRUE(options.IsPhoneBookEnabled());
    EXPECT_EQ(TextAt(session_.byPhoneBookBuffer.data(), 16), yamadaCp932);
    EXPECT_EQ(TextAt(session_.byFdbBuffer.data(), 16), "2001");
    // Conversion is noted in the log and nothing is written for a file that is CP932 already. The
    // first byte picks the wording: with a mark the file begins with 0xEF, without one with the V
    // of the header.
    EXPECT_EQ(LogText(), c.noted
                             ? std::string("Read file(book.csv) as ") +
                                   (c.bytes[0] == '\xEF' ? "UTF-8 with byte-order mark" : "UTF-8") +
                                   ", converted to CP932.\r\n\r\n"
                             : "");
  }
}

// The bytes of ü, C3 BC, are two half-width katakana when read as CP932, and the name check
// accepts such characters. The encoding is therefore set by hand, so that the character is seen as
// one that CP932 cannot hold.
TEST_F(AddressFileTest, CharactersWithoutCp932BytesAreRefusedOnTheirLine) {
  struct Case {
    const char* what;
    std::string number;
    std::string name;
    const char* error;
  } cases[] = {
      {"name", "2001", "M\xC3\xBCller",
       "Internal phonebook name format error! Include invalid character except[0~9,A~Z,a~z,@,*,"
       "'.',' ',# and \"katakana\" fonts's ascii]!"},
      {"FDB phone number", "2\xC3\xA9", "Tanaka",
       "FDB phonenumber format error! It must be sequence of [0-9]!"},
  };
  // Saved as UTF-8 without a mark, these bytes read as CP932 too: the user says which.
  session_.fileEncodingChoice = EncodingChoice::kUtf8;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBinaryFile(session_.strLogFilePath, "");
    UpdateSettingOptions options = MakeOptions();
    options.LoadAddressFile(WriteFile("book.csv", OneEntryFile("", c.number, c.name)));
    EXPECT_FALSE(options.IsPhoneBookEnabled());
    EXPECT_FALSE(options.IsFdbEnabled());
    // The leading line end ties the match to the start of a log line, and Line3 is the one data
    // row of the file. Both boxes stay off although the other part of the row is good.
    EXPECT_NE(LogText().find(std::string("\r\nLine3: ") + c.error + "\r\n"), std::string::npos)
        << LogText();
  }
}

TEST_F(AddressFileTest, OkNeedsOnePart) {
  struct Case {
    int config, phoneBook, fdb;
    bool ends;
  };
  // The first case has nothing chosen and must keep the dialog open; each of the others sets a
  // single part, which is enough to end it.
  for (const Case& c :
       {Case{0, 0, 0, false}, Case{1, 0, 0, true}, Case{0, 1, 0, true}, Case{0, 0, 1, true}}) {
    ScriptedUiHost ui;
    UpdateSettingOptions options(ui, session_, session_);
    options.nUpdateConfig = c.config;
    options.nUpdatePhoneBook = c.phoneBook;
    options.nUpdateFdb = c.fdb;
    // OK goes by the three numbers alone: no address file was loaded here, yet the phone book or
    // the FDB by itself is accepted. The result says whether the dialog ends, and a message
    // appears exactly when it does not.
    EXPECT_EQ(options.OnButtonOk(), c.ends);
    EXPECT_EQ(ui.Texts().empty(), c.ends);
    if (!c.ends) {
      EXPECT_EQ(ui.Texts()[0], "Pls select which part must be update!");
    }
  }
}

// One line of an address file with what parsing it must give. When error is set, the lists are not
// compared.
struct LineCase {
  std::string line;
  std::string error;                            // empty: no error
  std::vector<std::array<std::string, 2>> fdb;  // number, address
  // The column pair of the fdb entry at the same index, counted from 0. It needs as many values as
  // fdb, because the test indexes it without checking its size.
  std::vector<int> groups;
  std::vector<std::array<std::string, 2>> phoneBook;  // name, number
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LineCase. Some lines hold CP932 bytes, which is why the text goes through Printable first.
void PrintTo(const LineCase& c, std::ostream* os) { *os << "[" << Printable(c.line) << "]"; }

// Needs no session, log or folder: the parser is a static function that works on the arguments it
// is given.
class ParseAddressLine : public testing::TestWithParam<LineCase> {};

// Like TextAt, for a parsed field: 16 characters fill the array and leave no zero, so the length
// is capped.
std::string Text16(const std::array<char, 16>& t) {
  return std::string(t.data(), strnlen(t.data(), 16));
}

TEST_P(ParseAddressLine, Entries) {
  const LineCase& c = GetParam();
  AddressList fdb, phoneBook;
  std::string error;
  // Mind the direction: the result is true when the line has an error and false when it was taken,
  // including when it gave no entry at all.
  EXPECT_EQ(CAddressFileReader::ParseAddressLine(c.line, fdb, phoneBook, error), !c.error.empty());
  EXPECT_EQ(error, c.error);
  // After an error the contents of the two lists are left unspecified here, so a caller should not
  // rely on them.
  if (!c.error.empty()) return;
  ASSERT_EQ(fdb.size(), c.fdb.size());
  for (std::size_t i = 0; i < fdb.size(); ++i) {
    EXPECT_EQ(Text16(fdb[i].first), c.fdb[i][0]);
    EXPECT_EQ(Text16(fdb[i].second), c.fdb[i][1]);
    EXPECT_EQ(fdb[i].group, c.groups[i]);
  }
  ASSERT_EQ(phoneBook.size(), c.phoneBook.size());
  for (std::size_t i = 0; i < phoneBook.size(); ++i) {
    EXPECT_EQ(Text16(phoneBook[i].first), c.phoneBook[i][0]);
    EXPECT_EQ(Text16(phoneBook[i].second), c.phoneBook[i][1]);
    // The phone book has a single pair of columns, so its entries carry group 0.
    EXPECT_EQ(phoneBook[i].group, 0);
  }
}

const std::string kNameError =
    "Internal phonebook name format error! Include invalid character "
    "except[0~9,A~Z,a~z,@,*,'.',' ',# and \"katakana\" fonts's ascii]!";

// Fields 5 and 6 are pair 2 and fields 9 and 10 are pair 4, counting from 0. Ten commas before Bob
// make a line of 12 fields, which gives no phone-book entry and no error; eleven make the 13
// needed, and further fields are ignored. Half-width katakana end at 0xDF, so that byte is
// accepted and 0xE0 is not. A loopback address is refused although it is well formed, and so is a
// host name.
INSTANTIATE_TEST_SUITE_P(
    Lines, ParseAddressLine,
    testing::Values(
        LineCase{"2001,192.168.1.1", "", {{"2001", "192.168.1.1"}}, {0}, {}},
        LineCase{"2001", "ERROR:only have item1!!\n", {}, {}, {}},
        LineCase{",,,,2003,10.0.0.3,,,9,10.0.0.9",
                 "",
                 {{"2003", "10.0.0.3"}, {"9", "10.0.0.9"}},
                 {2, 4},
                 {}},
        // A pair missing one of its fields is skipped without error.
        LineCase{"2001,,2002,10.0.0.2", "", {{"2002", "10.0.0.2"}}, {1}, {}},
        LineCase{"20a1,192.168.1.1",
                 "FDB phonenumber format error! It must be sequence of [0-9]!",
                 {},
                 {},
                 {}},
        LineCase{"2001,127.0.0.1", "FDB ipaddress format error! The format is IPv4!", {}, {}, {}},
        LineCase{"2001,pbx.example", "FDB ipaddress format error! The format is IPv4!", {}, {}, {}},
        // The phone book needs all 13 fields.
        LineCase{",,,,,,,,,,,Bob,3001", "", {}, {}, {{"Bob", "3001"}}},
        LineCase{",,,,,,,,,,Bob,3001", "", {}, {}, {}},
        LineCase{",,,,,,,,,,,Bob,3001,extra,,", "", {}, {}, {{"Bob", "3001"}}},
        LineCase{",,,,,,,,,,,Bob-X,3001", kNameError, {}, {}, {}},
        LineCase{",,,,,,,,,,,Bob\xE0,3001", kNameError, {}, {}, {}},
        LineCase{
            ",,,,,,,,,,,A b.c@d*#9\xB1\xDF,3001", "", {}, {}, {{"A b.c@d*#9\xB1\xDF", "3001"}}},
        LineCase{",,,,,,,,,,,Bob,30x1",
                 "Internal phonebook phonenumber format error! It must be sequence of [0-9]!",
                 {},
                 {},
                 {}},
        // Texts are cut to 16 bytes.
        LineCase{",,,,,,,,,,,ABCDEFGHIJKLMNOPQRST,12345678901234567890",
                 "",
                 {},
                 {},
                 {{"ABCDEFGHIJKLMNOP", "1234567890123456"}}},
        LineCase{"2001,192.168.1.1,,,,,,,,,,Carol,2001",
                 "",
                 {{"2001", "192.168.1.1"}},
                 {0},
                 {{"Carol", "2001"}}}));

// Calc's default import made numbers of the phone numbers 0312345678 and 0123: they load as
// their digits and each column is told once, on screen and in the log.
TEST_F(AddressFileTest, NumberCellsOfAWorkbookAreTold) {
  // The zeros were lost when the workbook was made, so the loader cannot restore them. It warns
  // and still loads both parts.
  UpdateSettingOptions options = MakeOptions();
  options.LoadAddressFile(std::string(TELVIRA_ASSETS) + "/sheets/calc-address-default-import.ods");
  EXPECT_TRUE(options.IsFdbEnabled());
  EXPECT_TRUE(options.IsPhoneBookEnabled());
  const std::string told =
      "File(calc-address-default-import.ods) holds numbers where text is taken:\n"
      "Phone#(field1) holds 2 number cells, the first on line 3: leading zeros may have been "
      "lost (format the column as text)\n"
      "Phone#(field13) holds 2 number cells, the first on line 3: leading zeros may have been "
      "lost (format the column as text)\n";
  // The warning comes as the first message, and ASSERT guards the index below against an empty
  // list.
  ASSERT_FALSE(ui_.Texts().empty());
  EXPECT_EQ(ui_.Texts()[0], told);
  EXPECT_NE(LogText().find("Phone#(field13) holds 2 number cells"), std::string::npos);
  // 0312345678 without its leading zero: the digits of the number cell are stored as they are,
  // with no exponent or decimal point.
  EXPECT_EQ(TextAt(session_.byFdbBuffer.data(), 16), "312345678");
}

}  // namespace

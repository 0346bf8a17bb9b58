// The same fleet and phone book saved as CP932, as UTF-8 and as UTF-8 with a byte-order mark:
// telvira-cli push puts the same CP932 bytes into each phone's block, one phone per encoding,
// and writes its results table in the encoding the fleet came in. A UTF-8 name that CP932
// cannot hold is refused and nothing reaches the phone.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "config/item_table.h"
#include "phonesim/session_record.h"
#include "platform/text_file.h"
#include "push/config_block.h"
#include "support/lab_fixture.h"
#include "support/shell_run.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Block = std::vector<unsigned char>;

constexpr const char* kBom = "\xEF\xBB\xBF";
// ﾔﾏﾀﾞ: half-width katakana, the only letters beyond ASCII a phone-book name may hold.
constexpr const char* kYamadaCp932 = "\xD4\xCF\xC0\xDE";
constexpr const char* kYamadaUtf8 = "\xEF\xBE\x94\xEF\xBE\x8F\xEF\xBE\x80\xEF\xBE\x9E";

// One phone whose SIP domain name is name + ".lan".
std::string FleetFile(const std::string& start, const std::string& address,
                      const std::string& name) {
  return start + NumberLineText() + "\r\n" + HeadingLineText() + "\r\n" + "-,-,00:1f:c6:00:02:01," +
         address + ",4001,ext4001,pw4001,255.255.255.0,192.168.1.1,NULL,NULL,ENABLE,192.168.1.5," +
         name + ".lan,RFC2833,5060,5060,10000,0,Tone1,G.711U,20,8,DISABLE,ENABLE,NULL,61,NO,NO\r\n";
}

std::string BookFile(const std::string& start, const std::string& name) {
  return start +
         "VoIP_FDB,,,,,,,,,,,ADDRESS,\r\n"
         "Phone#,IPaddress,Phone#,IPaddress,Phone#,IPaddress,Phone#,IPaddress,Phone#,IPaddress,,"
         "Name,Phone#\r\n"
         ",,,,,,,,,,," +
         name + ",4001\r\n";
}

struct CliRun {
  int status = -1;
  std::string out;
};

CliRun PushIn(const fs::path& dir) {
  const std::string command = "cd '" + dir.string() +
                              "' && '" TELVIRA_CLI_EXE
                              "' push --parts config,phonebook --address book.csv fleet.csv "
                              "2>/dev/null";
  const ShellRun shell = RunShell(command);
  CliRun run{shell.status, shell.out};
  return run;
}

std::string Field(const Block& block, const BlockField& field) {
  if (block.size() < field.offset + field.width) return "<short block>";
  return std::string(reinterpret_cast<const char*>(block.data()) + field.offset, field.width);
}

// The text a 16-byte entry field holds, up to its first zero.
std::string Text16(const std::string& table, std::size_t at) {
  const std::string field = table.substr(at, 16);
  return field.substr(0, field.find('\0'));
}

TEST(EncodingPush, EachEncodingPutsTheSameBytesIntoThePhone) {
  TempDir scratch("telvira-encoding-lab");
  setenv("TELVIRA_HKCU", scratch.path().c_str(), 1);
  struct Saved {
    const char* as;
    std::string start;
    std::string name;
    std::string address;
  } savings[] = {
      {"cp932", "", kYamadaCp932, "192.168.1.101"},
      {"utf8", "", kYamadaUtf8, "192.168.1.102"},
      {"utf8-bom", kBom, kYamadaUtf8, "192.168.1.103"},
  };
  for (const Saved& s : savings) {
    SCOPED_TRACE(s.as);
    const fs::path dir = scratch.path() / s.as;
    fs::create_directories(dir);
    WriteBinaryFile(dir / "fleet.csv", FleetFile(s.start, s.address, s.name));
    WriteBinaryFile(dir / "book.csv", BookFile(s.start, s.name));
    const CliRun run = PushIn(dir);
    ASSERT_EQ(run.status, 0) << run.out;

    Block block;
    ASSERT_TRUE(phonesim::ReadStoredBlock(LabStateDir(), s.address, block));
    const std::string domain = Field(block, block::kSipDomainName);
    EXPECT_EQ(domain.substr(0, domain.find('\0')), std::string(kYamadaCp932) + ".lan");
    const std::string book = Field(block, block::kPhonebookTable);
    EXPECT_EQ(Text16(book, 0), "4001");
    EXPECT_EQ(Text16(book, 16), kYamadaCp932);
    EXPECT_EQ(Field(block, block::kPhonebookCount), std::string(1, '\1'));

    // The results table goes back in the fleet's encoding, with the fleet's start.
    const std::string mark = "Results table: ";
    const std::size_t at = run.out.find(mark);
    ASSERT_NE(at, std::string::npos) << run.out;
    const std::string path =
        run.out.substr(at + mark.size(), run.out.find('\n', at) - at - mark.size());
    const std::string table = ReadWholeFile(path);
    EXPECT_EQ(table.rfind(s.start + "1,2,3,", 0), 0u);
    EXPECT_NE(table.find("," + s.name + ".lan,"), std::string::npos) << table;
  }
}

TEST(EncodingPush, AUtf8NameWithoutCp932BytesReachesNoPhone) {
  TempDir scratch("telvira-encoding-lab");
  setenv("TELVIRA_HKCU", scratch.path().c_str(), 1);
  const std::string address = "192.168.1.104";
  WriteBinaryFile(scratch.path() / "fleet.csv", FleetFile("", address, "voip"));
  WriteBinaryFile(scratch.path() / "book.csv", BookFile("", "M\xC3\xBCller"));
  const CliRun run = PushIn(scratch.path());
  EXPECT_EQ(run.status, 2) << run.out;
  EXPECT_TRUE(phonesim::ReadSessions(LabStateDir(), address).empty());
}

}  // namespace

// The configuration template, the address-book template and the version report, byte for byte
// as they reach the disk.
#include "discovery/template_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "support/temp_dir.h"

namespace {

// Each test builds a template or report text, sends it through WriteTemplateFile into a temporary
// folder and compares the bytes read back, so the text builders and the writer are checked
// together. Reading in binary keeps line ends visible: a "\n" handed to the writer is expected on
// disk as "\r\n". The later tests call the writer with short texts of their own, for replacement,
// failure, planted links and encodings.
std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Two lines open the file: the column numbers 1 to 29, then the 29 column names. The literals are
// joined without separators, so a name may run across two of them.
const std::string kHead =
    "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29\r\n"
    "Update result,Update time,MAC address,IP address,Phone#,Digest Authentication ID,Digest "
    "Authentication Password,Subnet mask,Default gateway,Primary DNS server IP,Secondary DNS "
    "server IP,Use SIP server,SIP server IP address,SIP domain name,DTMF Relay,SIP Dest Port#,SIP "
    "Listen Port#,RTP Port#,RTP TOS,Ring Tone,Codec,Handset volume,Speaker "
    "volume,VAD,AEC,NTP server address,Time zone,Use FDB,Update firmware\r\n";
// Holds cells 8 to 29, the same for each phone. The leading comma ends cell 7, so a test writes
// only the first seven cells of a row itself: two dashes, MAC, IP, phone number, ID and password.
const std::string kTail =
    ",255.255.255.0,192.168.1.0,192.168.1.1,192.168.1.2,enable,192.168.1.20,null,Pass "
    "Through,5060,5060,5000,0,Tone1,G.711u,23,11,disable,enable,0.0.0.0,61,no,yes\r\n";

class TemplateFilesTest : public ::testing::Test {
 protected:
  // EXPECT_TRUE is used because ASSERT_TRUE needs a void function. After a failed first write the
  // missing file reads as an empty string, so the caller's comparison fails too.
  std::string Written(const std::string& text, TextEncoding encoding = TextEncoding::kCp932) {
    const std::string path = dir_.File("out.csv");
    EXPECT_TRUE(WriteTemplateFile(path, text, encoding));
    return FileBytes(path);
  }
  // GoogleTest builds a new fixture object for each test, so no test sees another's out.csv.
  TempDir dir_{"telvira-templates"};
};

TEST_F(TemplateFilesTest, ConfigTemplateHasOneRowPerPhoneInListOrder) {
  // The addresses are out of order to show that rows are not sorted. The IDs count from 1000 by
  // position, not by phone number: the first row has number 1003 but gets 1000.qelm4. An empty
  // number still leaves its empty cell, so later columns do not shift.
  const std::vector<PhoneRow> rows = {
      {"192.168.1.103", "00-09-45-00-00-03", "v", "static", "1003"},
      {"192.168.1.101", "00-09-45-00-00-01", "v", "dhcp", "1001"},
      {"192.168.1.102", "00-09-45-00-00-02", "v", "", ""},
  };
  EXPECT_EQ(Written(ConfigTemplateText(rows, "480917")),
            kHead + "-,-,00-09-45-00-00-03,192.168.1.103,1003,1000.qelm4,480917" + kTail +
                "-,-,00-09-45-00-00-01,192.168.1.101,1001,1001.qelm4,480917" + kTail +
                "-,-,00-09-45-00-00-02,192.168.1.102,,1002.qelm4,480917" + kTail);
}

// Phone numbers as strangers' replies may carry them: no cell starts a formula, and a quote, a
// comma or a line break never adds a cell or a row.
TEST_F(TemplateFilesTest, RepliesNeverInjectFormulasCellsOrRows) {
  // The first two numbers start a formula and must gain a leading apostrophe. The third tries to
  // close its quotes, add a cell and begin a new row.
  const std::vector<PhoneRow> rows = {
      {"192.168.1.101", "00-09-45-00-00-01", "v", "static", "=cmd|'/C calc'!A0"},
      {"192.168.1.102", "00-09-45-00-00-02", "v", "static", "@SUM(1+1)*cmd|x"},
      {"192.168.1.103", "00-09-45-00-00-03", "v", "static", "1\",\"2\r\n=3,x"},
  };
  const std::string text = Written(ConfigTemplateText(rows, "480917"));
  EXPECT_EQ(
      text,
      kHead + "-,-,00-09-45-00-00-01,192.168.1.101,'=cmd|'/C calc'!A0,1000.qelm4,480917" + kTail +
          "-,-,00-09-45-00-00-02,192.168.1.102,'@SUM(1+1)*cmd|x,1001.qelm4,480917" + kTail +
          "-,-,00-09-45-00-00-03,192.168.1.103,\"1\"\",\"\"2?" "?=3,x\",1002.qelm4,480917" + kTail);
}

TEST_F(TemplateFilesTest, EmptyListGivesTheFourExampleRows) {
  std::string expected = kHead;
  for (int n = 1; n <= 4; ++n) {
    const std::string d = std::to_string(n);
    expected += "-,-,00-09-45-00-00-0" + d + ",192.168.1.10" + d + ",100" + d + ",100" + d +
                ".qelm4,secret" + kTail;
  }
  EXPECT_EQ(Written(ConfigTemplateText({}, "secret")), expected);
}

TEST_F(TemplateFilesTest, AddressTemplateHasFiveLinesOfThirteenFields) {
  // Twelve commas make thirteen fields: five pairs of phone and address, an empty eleventh field,
  // then a name and its number. ADDRESS therefore stands in field 12, above Name.
  EXPECT_EQ(Written(AddressTemplateText()),
            "VoIP_FDB,,,,,,,,,,,ADDRESS,\r\n"
            "Phone#,IPaddress,Phone#,IPaddress,Phone#,IPaddress,Phone#,IPaddress,Phone#,"
            "IPaddress,,Name,Phone#\r\n"
            "1002,192.168.1.1,,,,,,,,,,Tanaka,1234\r\n"
            "1003,192.168.1.2,,,,,,,,,,Suzuki,1357\r\n"
            "1004,192.168.1.3,,,,,,,,,,Sato,2468\r\n");
}

TEST_F(TemplateFilesTest, VersionReportListsEveryRow) {
  // Fixes the local time zone, so the expected create date does not depend on the machine; tzset
  // makes the C library take up the new TZ.
  setenv("TZ", "UTC", 1);
  tzset();
  const std::vector<PhoneRow> rows = {
      {"192.168.1.101", "00-09-45-a8-01-65", "IP520 V2.2.0", "static", "1101"},
      {"192.168.1.102", "00-09-45-a8-01-66", "IP520 V2.1.9", "dhcp", "1102"},
  };
  EXPECT_EQ(Written(VersionReportText(rows, 1766400000)),  // 2025-12-22 10:40:00 UTC
            "Orvo VOIP phone version check tool report:\r\n"
            "===================================================\r\n"
            "Report create date:25.12.22 10:40:00\r\n"
            "Online Phone Number:2\r\n"
            "\r\n"
            "Detail Phone Info:\r\n"
            "No.:1101\tIP:192.168.1.101\tMac:00-09-45-a8-01-65\tVer:IP520 V2.2.0\r\n"
            "No.:1102\tIP:192.168.1.102\tMac:00-09-45-a8-01-66\tVer:IP520 V2.1.9\r\n");
}

TEST_F(TemplateFilesTest, ReplacesAnOldFileAndFailsInAMissingFolder) {
  const std::string path = dir_.File("TemplateAddress.csv");
  // The old text is longer than the new one, so overwriting without truncating would leave its end
  // in the file and fail the exact comparison.
  std::ofstream(path) << "an older and much longer file that must not leave a tail behind\n";
  ASSERT_TRUE(WriteTemplateFile(path, "new\n", TextEncoding::kCp932));
  EXPECT_EQ(FileBytes(path), "new\r\n");

  // A missing folder is reported as false, not created.
  EXPECT_FALSE(WriteTemplateFile(dir_.File("no-such-folder/TemplateConfig.csv"), "x\n",
                                 TextEncoding::kCp932));
  EXPECT_FALSE(WriteTemplateFile(dir_.path().string(), "x\n",
                                 TextEncoding::kCp932));  // a folder is not a file
}

// In a shared folder anyone may plant links under the names a writer might pick for its
// temporary file: the template (and the template password in it) never goes through them.
TEST_F(TemplateFilesTest, LinksPlantedBesideTheTargetAreNeverFollowed) {
  const std::string path = dir_.File("TemplateConfig.csv");
  const std::string victim = dir_.File("victim.txt");
  std::ofstream(victim) << "keep";
  // The writer runs in this process, so getpid() gives the very number it would use in a name
  // built from its process ID.
  for (const std::string& name :
       {path + ".tmp-" + std::to_string(::getpid()), path + ".tmp", path + "~"})
    ASSERT_EQ(::symlink(victim.c_str(), name.c_str()), 0) << name;
  ASSERT_TRUE(WriteTemplateFile(path, "secret\n", TextEncoding::kCp932));
  EXPECT_EQ(FileBytes(victim), "keep");
  EXPECT_EQ(FileBytes(path), "secret\r\n");
  struct stat st {};
  // lstat looks at the name itself; stat would follow a link and report the regular file behind
  // it.
  ASSERT_EQ(::lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
}

// Templates follow the encoding the configuration file came in: CP932 bytes as they are, or
// UTF-8 (with the byte-order mark when the file had one).
TEST_F(TemplateFilesTest, WrittenInTheEncodingOfTheLoadedConfigurationFile) {
  // Texts are handed over in CP932 whatever the target encoding. Each of these five half-width
  // characters is one byte there and three in UTF-8, so the line grows from 5 bytes to 15 before
  // its line end, and the mark adds 3 more.
  const std::string katakana = "\xC4\xB3\xB7\xAE\xB3\n";  // ﾄｳｷｮｳ in CP932
  struct Case {
    TextEncoding loaded;
    std::string bytes;
  };
  for (const Case& c :
       {Case{TextEncoding::kCp932, "\xC4\xB3\xB7\xAE\xB3\r\n"},
        Case{TextEncoding::kUtf8,
             "\xEF\xBE\x84\xEF\xBD\xB3\xEF\xBD\xB7\xEF\xBD\xAE\xEF\xBD\xB3\r\n"},
        Case{TextEncoding::kUtf8WithBom,
             "\xEF\xBB\xBF\xEF\xBE\x84\xEF\xBD\xB3\xEF\xBD\xB7\xEF\xBD\xAE\xEF\xBD\xB3\r\n"}}) {
    EXPECT_EQ(Written(katakana, c.loaded), c.bytes) << static_cast<int>(c.loaded);
  }
}

}  // namespace

// Pull in the lab, through telvira-cli as an administrator adopting a fleet would use it:
// fleets that between them hold every keyword spelling, every ring tone and time zone and the
// ends of every range are pushed with all three parts, pulled back (from the file and by
// discovery), and a diff of the pulled file with its address file finds nothing to change; a
// refresh brings a file back in line with phones changed behind its back; a phone that stops
// answering in the middle of a read keeps its row and says why.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "config/item_table.h"
#include "config/sheet_file.h"
#include "platform/text_file.h"
#include "support/lab_fixture.h"
#include "support/shell_run.h"
#include "support/temp_dir.h"

namespace {

constexpr int kPhones = 24;  // .101-.124 answer; .125 drops its reads after 20 replies
const std::string kDropping = "192.168.1.125";

std::string Address(int i) { return "192.168.1." + std::to_string(101 + i); }

template <std::size_t N>
std::string Pick(const char* const (&words)[N], int n) {
  return words[static_cast<std::size_t>(n) % N];
}

// Phone i of fleet f: each item cycles through its spellings and its range at its own pace,
// so that the fleets together hold all of them.
std::vector<std::string> FleetItems(int f, int i) {
  static const char* const kEnable[] = {"ENABLE", "enable", "Disable", "DISABLE"};
  static const char* const kDtmf[] = {"PASSTHROUGH", "Pass Through", "RFC2833", "rfc 2833"};
  static const char* const kCodec[] = {"G.711U", "g.711a", "AUTO", "Auto", "G.711u"};
  static const char* const kYesNo[] = {"YES", "no", "Yes", "NO"};
  static const char* const kDns[] = {"NULL", "null", "0.0.0.0", "", "192.168.1.2"};
  static const char* const kNtp[] = {"NULL", "0.0.0.0", "", "192.168.1.3", "1.2.3.4"};
  static const char* const kSipServer[] = {"", "192.168.1.5",
                                           "sip-server-with-a-name-of-40-chars.lab.x"};
  static const char* const kDomain[] = {"null", "", "Voip.Lab", "a-sip-domain-of-32-characters.ok"};
  static const char* const kPort[] = {"1", "65535", "5060", "5062a"};
  static const char* const kMask[] = {"255.255.255.0", "255.255.0.0", "255.255.255.254"};
  const int n = f * kPhones + i;
  char mac[32];
  std::snprintf(mac, sizeof mac, "00:1f:c6:%02x:03:%02x", f, i);
  return {"-",
          "-",
          mac,
          Address(i),
          f == 1 && i == 0 ? "123456789012345" : std::to_string(5000 + n),
          i == 1 ? std::string(30, 'x') + std::to_string(10 + f) : "id" + std::to_string(n),
          i == 2 ? std::string(32, 'p') : "pw \"" + std::to_string(n) + "\" secret",
          Pick(kMask, n),
          "192.168.1.1",
          Pick(kDns, n),
          Pick(kDns, n + 2),
          Pick(kEnable, n),
          Pick(kSipServer, n),
          Pick(kDomain, n + f),
          Pick(kDtmf, n + f),
          Pick(kPort, n),
          Pick(kPort, n + 1),
          Pick(kPort, n + 2),
          std::to_string((n * 37) % 256),
          (n % 2 ? "Tone" : "tone0") + std::to_string(n % 13 + 1),
          Pick(kCodec, n + f),
          std::to_string(3 + n % 31),
          std::to_string(1 + n % 15),
          Pick(kEnable, n + 1),
          Pick(kEnable, n + 2 + f),
          Pick(kNtp, n),
          std::to_string(n % 74 + 1),
          Pick(kYesNo, n),
          Pick(kYesNo, n + 1)};
}

std::string FleetFile(int f) {
  std::string lines;
  for (int i = 0; i < kPhones; ++i) lines += ConfigLine(FleetItems(f, i));
  return ConfigFileText(lines);
}

// Each fleet's phone book and FDB: a few entries more per fleet, 16-character texts and
// half-width katakana names among them.
std::string AddressFile(int f) {
  std::string text =
      "VoIP_FDB,,,,,,,,,,,ADDRESS,\r\n"
      "Phone#,IPaddress,Phone#,IPaddress,Phone#,IPaddress,Phone#,IPaddress,Phone#,IPaddress,,"
      "Name,Phone#\r\n";
  for (int k = 0; k < 3 + 5 * f; ++k) {
    const std::string n = std::to_string(6000 + k);
    text += n + ",192.168.1." + std::to_string(20 + k) + ",,,," +
            (k % 2 ? "1234567890123456,192.168.100.100" : ",") + ",,,,,";
    text += (k % 3 == 0   ? "\xD4\xCF\xC0\xDE"
             : k % 3 == 1 ? "Sato Ichiro"
                          : "ABCDEFGHIJKLMNOP") +
            std::string(",") + n + "\r\n";
  }
  return text;
}

// The rows of a sheet after its two header rows, as a load reads them.
std::vector<std::vector<std::string>> DataRows(const std::filesystem::path& path) {
  SheetSource source;
  std::string problem;
  EXPECT_EQ(OpenSheetFile(path.string(), EncodingChoice::kAuto, source, problem), SheetOpen::kRead)
      << problem;
  std::vector<std::vector<std::string>> rows;
  for (SheetRecord record; source.Next(record);)
    if (record.line > 2) rows.push_back(record.cells);
  return rows;
}

class PullLab : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(LabStateDir().empty()) << "run under lab/with-lab";
    ASSERT_FALSE(dir_.path().empty());
    std::filesystem::create_directories(dir_.path() / "hkcu");
  }
  // telvira-cli with the arguments, in the test's folder; stderr to err.txt.
  ShellRun Cli(const std::string& args) {
    return RunShell("cd '" + dir_.path().string() + "' && TELVIRA_HKCU='" +
                    (dir_.path() / "hkcu").string() + "' '" TELVIRA_CLI_EXE "' " + args +
                    " 2>err.txt");
  }
  std::string Err() const { return ReadWholeFile(dir_.path() / "err.txt"); }
  std::string File(const std::string& name) const { return ReadWholeFile(dir_.path() / name); }
  void Write(const std::string& name, const std::string& text) {
    WriteBinaryFile(dir_.path() / name, text);
  }
  unsigned Mode(const std::string& name) const {
    struct stat st {};
    return ::stat((dir_.path() / name).c_str(), &st) == 0 ? st.st_mode & 0777u : 0u;
  }
  // Every update log the runs so far wrote.
  std::string Logs() const {
    std::string logs;
    for (const auto& e : std::filesystem::directory_iterator(dir_.path()))
      if (e.path().filename().string().rfind("Log", 0) == 0) logs += ReadWholeFile(e.path());
    return logs;
  }

  TempDir dir_{"telvira-pull-lab"};
};

TEST_F(PullLab, PulledFleetsDiffCleanForEveryValueAndPart) {
  constexpr int kFleets = 4;
  constexpr const char* kAllParts = "--parts config,phonebook,fdb";
  for (int f = 0; f < kFleets; ++f) {
    SCOPED_TRACE("fleet " + std::to_string(f));
    const std::string fleet = "fleet" + std::to_string(f) + ".csv";
    Write(fleet, FleetFile(f));
    Write("book.csv", AddressFile(f));
    ASSERT_EQ(
        Cli(std::string("push --parallel 8 ") + kAllParts + " --address book.csv " + fleet).status,
        0)
        << Err();

    // The last fleet is adopted by discovery, the others refreshed from their file. The phone
    // that drops its reads is not part of the fleet, so it does not answer the probe.
    const bool discover = f == kFleets - 1;
    // One fleet goes into a workbook.
    const std::string out = f == 1 ? "pulled.xlsx" : "pulled.csv";
    const std::filesystem::path quiet =
        std::filesystem::path(LabStateDir()) / kDropping / "discovery-off";
    if (discover) WriteBinaryFile(quiet, "");
    const ShellRun pull =
        Cli("pull --parallel 8 --output " + out + " --address-output pulled-book.csv " +
            (discover ? std::string("--discover --wait 2") : fleet));
    std::filesystem::remove(quiet);
    ASSERT_EQ(pull.status, 0) << pull.out << Err();
    EXPECT_NE(pull.out.find(std::to_string(kPhones) + " phones read: " + std::to_string(kPhones) +
                            " read, 0 not read."),
              std::string::npos)
        << pull.out;
    EXPECT_EQ(Mode(out), 0600u);

    const ShellRun diff =
        Cli(std::string("diff --parallel 8 ") + kAllParts + " --address pulled-book.csv " + out);
    EXPECT_EQ(diff.status, 0) << diff.out << Err();
    EXPECT_NE(diff.out.find(std::to_string(kPhones) +
                            " phones compared: " + std::to_string(kPhones) + " same as file"),
              std::string::npos)
        << diff.out;

    // Refreshed from the file, each row keeps its MAC address and its item 29; the passwords
    // are in the file and nowhere else.
    const std::vector<std::vector<std::string>> pulled = DataRows(dir_.path() / out);
    ASSERT_EQ(pulled.size(), static_cast<std::size_t>(kPhones));
    for (int i = 0; i < kPhones; ++i) {
      const std::vector<std::string>& items = pulled[static_cast<std::size_t>(i)];
      ASSERT_EQ(items.size(), static_cast<std::size_t>(kItemCount));
      const std::vector<std::string> pushed = FleetItems(f, i);
      EXPECT_EQ(items[col::kDigestPassword], pushed[col::kDigestPassword]);
      if (!discover) {
        EXPECT_EQ(items[col::kMac], pushed[col::kMac]);
        EXPECT_EQ(items[col::kUpdateFirmware], pushed[col::kUpdateFirmware]);
      }
      for (const std::string& text : {pull.out, Err(), Logs()})
        EXPECT_EQ(text.find(pushed[col::kDigestPassword]), std::string::npos);
    }
  }
}

TEST_F(PullLab, RefreshBringsAFileBackInLineWithPhonesChangedByHand) {
  Write("fleet.csv", FleetFile(0));
  ASSERT_EQ(Cli("push --parallel 8 fleet.csv").status, 0) << Err();
  // Someone changes two phones behind the file's back.
  std::string changed;
  for (int i = 0; i < kPhones; ++i) {
    std::vector<std::string> items = FleetItems(0, i);
    if (i == 3 || i == 4) items[col::kRtpPort] = "10040";
    changed += ConfigLine(items);
  }
  Write("changed.csv", ConfigFileText(changed));
  ASSERT_EQ(Cli("push --lines 6,7 changed.csv").status, 0) << Err();
  ASSERT_EQ(Cli("diff fleet.csv").status, 1) << Err();

  ASSERT_EQ(Cli("pull --parallel 8 --output fleet.csv fleet.csv").status, 0) << Err();
  EXPECT_EQ(Cli("diff --parallel 8 fleet.csv").status, 0) << Err();
  EXPECT_EQ(DataRows(dir_.path() / "fleet.csv")[4][col::kRtpPort], "10040");
}

TEST_F(PullLab, PhoneThatStopsMidReadKeepsItsRowAndSaysWhy) {
  std::vector<std::string> dropping = FleetItems(0, 1);
  dropping[col::kMac] = "00:1f:c6:ff:00:25";
  dropping[col::kIpAddress] = kDropping;
  Write("two.csv", ConfigFileText(ConfigLine(FleetItems(0, 0)) + ConfigLine(dropping)));

  const ShellRun pull = Cli("pull --parallel 2 --output two-pulled.csv two.csv");
  EXPECT_EQ(pull.status, 1) << pull.out << Err();
  // Read side by side, the box names its phone.
  EXPECT_NE(Err().find("00:1f:c6:ff:00:25 at " + kDropping + ": tcp connection failed"),
            std::string::npos)
      << Err();
  EXPECT_NE(
      pull.out.find(kDropping + "  00:1f:c6:ff:00:25  Fail: reply 21 of 64 missing after 10 s"),
      std::string::npos)
      << pull.out;
  const std::vector<std::vector<std::string>> rows = DataRows(dir_.path() / "two-pulled.csv");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][col::kUpdateResult], "-");
  dropping[col::kUpdateResult] = "Fail: reply 21 of 64 missing after 10 s";
  EXPECT_EQ(rows[1], dropping);

  // Pulled again, the failed row is kept as it stood (its load rejects it) and the other is read.
  const ShellRun again = Cli("pull --output two-again.csv two-pulled.csv");
  EXPECT_EQ(again.status, 0) << again.out << Err();
  EXPECT_EQ(DataRows(dir_.path() / "two-again.csv"), rows);
}

}  // namespace

// Compare, backup and restore in the lab, through telvira-cli as a script would use it: a diff
// names exactly the fields that differ and writes to no phone (the phones' session records
// say so); a push keeps every block it replaces, and a restore from that backup puts every
// block back byte for byte; a second identical push with --skip-unchanged writes nothing; a
// damaged backup is refused phone by phone.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "app/restore_run.h"
#include "app/session.h"
#include "config/item_table.h"
#include "phonesim/session_record.h"
#include "platform/text_file.h"
#include "support/lab_fixture.h"
#include "support/phonesim_runner.h"
#include "support/scripted_ui_host.h"
#include "support/shell_run.h"
#include "support/temp_dir.h"
#include "support/text_match.h"

namespace {

using Block = std::vector<unsigned char>;

// Drives telvira-cli, and once the restore code directly, against twelve phones, and checks each
// run from two sides: what it printed or logged, and what the phones themselves recorded.
// FleetFile builds the configuration files, a base fleet plus changes per phone, and most tests
// push the base first so that the phones start from a known state. Stored gives a phone's block
// for comparing before and after. MarkSessions and KindsSinceMark show which reads and writes a
// run caused, so the mark has to be taken after the preparing push and before the run under test.
constexpr int kPhones = 12;  // the lab serves .101-.112

std::string Address(int i) { return "192.168.1." + std::to_string(101 + i); }

// Phone i's row; changes replaces items by column.
std::string FleetLine(int i, const std::map<int, std::string>& changes = {}) {
  char mac[32];
  // The index is printed in hex, so phone 11 ends in 0b. The address is 17 characters long and
  // follows "-,-," in the row, which is why the tests cut it out of a line with substr(4, 17).
  std::snprintf(mac, sizeof mac, "00:1f:c6:00:02:%02x", i);
  std::vector<std::string> cells = {"-",
                                    "-",
                                    mac,
                                    Address(i),
                                    std::to_string(4000 + i),
                                    "ext" + std::to_string(4000 + i),
                                    "secret-" + std::to_string(i),
                                    "255.255.255.0",
                                    "192.168.1.1",
                                    "NULL",
                                    "NULL",
                                    "ENABLE",
                                    "192.168.1.5",
                                    "voip.lab",
                                    "RFC2833",
                                    "5060",
                                    "5060",
                                    "10000",
                                    "184",
                                    "Tone2",
                                    "G.711U",
                                    "20",
                                    "8",
                                    "DISABLE",
                                    "ENABLE",
                                    "NULL",
                                    "61",
                                    "NO",
                                    "NO"};
  // The column must be one of the row's 29 items: indexing the vector does no range check.
  for (const auto& [column, cell] : changes) cells[column] = cell;
  return ConfigLine(cells);
}

// The outer key is the phone's index, the inner one the column. A phone without an entry gets its
// base row, so the file always holds all twelve phones in order, with phone i on line i + 3, after
// the two header lines.
std::string FleetFile(const std::map<int, std::map<int, std::string>>& changes = {}) {
  std::string lines;
  for (int i = 0; i < kPhones; ++i) {
    const auto it = changes.find(i);
    lines += FleetLine(i, it == changes.end() ? std::map<int, std::string>{} : it->second);
  }
  return ConfigFileText(lines);
}

// Takes the block from the lab's state directory, not through telvira-cli. A failed read marks the
// test as failed but does not end it.
Block Stored(int i) {
  Block block;
  EXPECT_TRUE(phonesim::ReadStoredBlock(LabStateDir(), Address(i), block)) << Address(i);
  return block;
}

class DiffRestoreLab : public testing::Test {
 protected:
  // Each test gets a new fixture and so a new folder, with its own registry directory and base
  // fleet.csv. A failed assertion here keeps the test body from running.
  void SetUp() override {
    ASSERT_FALSE(LabStateDir().empty()) << "run under lab/with-lab";
    ASSERT_FALSE(dir_.path().empty());
    std::filesystem::create_directories(dir_.path() / "hkcu");
    WriteBinaryFile(dir_.path() / "fleet.csv", FleetFile());
  }

  // telvira-cli with the arguments, in the test's folder; stderr to err.txt.
  ShellRun Cli(const std::string& args) {
    // Every run overwrites err.txt, so Err() speaks only of the latest one. The registry variable
    // is set for this one command and does not reach the test process.
    return RunShell("cd '" + dir_.path().string() + "' && TELVIRA_HKCU='" +
                    (dir_.path() / "hkcu").string() + "' '" TELVIRA_CLI_EXE "' " + args +
                    " 2>err.txt");
  }
  std::string Err() const { return ReadWholeFile(dir_.path() / "err.txt"); }
  int BackupFolders() const {
    int folders = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir_.path()))
      folders += e.path().filename().string().rfind("Backup", 0) == 0 ? 1 : 0;
    return folders;
  }

  // Every phone's sessions so far (a marker session ends each list); kinds of the sessions
  // since the lists last taken, per phone.
  void MarkSessions() {
    for (int i = 0; i < kPhones; ++i) {
      const auto sessions = SessionsBeforeMarkerOf(LabStateDir(), Address(i));
      ASSERT_TRUE(sessions) << Address(i);
      // With 3 sessions before the marker, the marker sits at index 3 and the next real session
      // will be at index 4, which is the value stored.
      seen_[i] = sessions->size() + 1;  // and the marker
    }
  }
  // Asking also moves the mark, because the query adds a marker of its own. With the mark at 4 and
  // one read since, the list has 5 sessions, index 4 gives "read", and the mark becomes 6. A
  // second call for the same phone reports only what came after the first.
  std::vector<std::string> KindsSinceMark(int i) {
    const auto sessions = SessionsBeforeMarkerOf(LabStateDir(), Address(i));
    EXPECT_TRUE(sessions) << Address(i);
    std::vector<std::string> kinds;
    for (std::size_t k = seen_[i]; sessions && k < sessions->size(); ++k)
      kinds.push_back((*sessions)[k].kind);
    seen_[i] = sessions ? sessions->size() + 1 : 0;
    return kinds;
  }
  // The path printed after prefix ("Backup: ", "Diff report: ") in out.
  static std::string PrintedPath(const std::string& out, const std::string& prefix) {
    const std::size_t at = out.find(prefix);
    if (at == std::string::npos) return {};
    // If no newline follows, end is npos and the length below is still large enough for substr to
    // take the rest of the text. A missing prefix gives an empty path, which the tests use to show
    // that nothing was printed.
    const std::size_t end = out.find('\n', at);
    return out.substr(at + prefix.size(), end - at - prefix.size());
  }

  TempDir dir_{"telvira-diff-lab"};
  std::map<int, std::size_t> seen_;
};

TEST_F(DiffRestoreLab, DiffNamesTheChangedFieldsAndWritesNothing) {
  ASSERT_EQ(Cli("push --parallel 4 fleet.csv").status, 0) << Err();
  // Three phones differ, one of them by its password, so that the report can be checked for naming
  // that change without showing the value.
  WriteBinaryFile(dir_.path() / "changed.csv",
                  FleetFile({{2, {{col::kSipServerAddress, "192.168.1.6"}}},
                             {5, {{col::kDigestPassword, "new-secret"}, {col::kRtpPort, "10020"}}},
                             {9, {{col::kTimeZone, "1"}, {col::kVad, "ENABLE"}}}}));
  MarkSessions();
  const int backupsBefore = BackupFolders();

  const ShellRun diff = Cli("diff --parallel 4 changed.csv");
  // Status 1 is the expected result here: the comparison worked and found differences.
  EXPECT_EQ(diff.status, 1) << diff.out << Err();
  const std::map<int, std::vector<std::string>> expected = {
      {2, {"SIP server IP address: 192.168.1.5 -> 192.168.1.6"}},
      {5, {"Digest Authentication Password: would change", "RTP Port#: 10000 -> 10020"}},
      {9,
       {"VAD: DISABLE -> ENABLE",
        "Time zone: (GMT+09:00)Tokyo,Osaka,Sapporo -> (GMT-12:00)Eniwetok,Kwajalein"}}};
  for (int i = 0; i < kPhones; ++i) {
    // Each phone's line, then its changes indented under it.
    std::string block = Address(i) + "  " + FleetLine(i).substr(4, 17) + "  ";
    const auto it = expected.find(i);
    if (it == expected.end()) {
      block += "Same as file\n";
    } else {
      block += "Differs: " + std::to_string(it->second.size()) +
               (it->second.size() == 1 ? " setting\n" : " settings\n");
      for (const std::string& line : it->second) block += "    " + line + "\n";
    }
    // The leading newline ties the block to the start of a line. As the count of settings is part
    // of the block, an extra difference on a phone would fail the match too.
    EXPECT_NE(diff.out.find("\n" + block), std::string::npos) << block << "\nin\n" << diff.out;
    // Exactly one read per phone, whether it differs or not, and no write.
    EXPECT_EQ(KindsSinceMark(i), std::vector<std::string>{"read"}) << Address(i);
  }
  EXPECT_NE(diff.out.find("12 phones compared: 9 same as file, 3 differ, 0 not compared."),
            std::string::npos);

  const std::string report = ReadWholeFile(PrintedPath(diff.out, "Diff report: "));
  EXPECT_NE(report.find("Phone(00:1f:c6:00:02:05) 192.168.1.106: Differs: 2 settings\r\n"
                        "  Digest Authentication Password: would change\r\n"
                        "  RTP Port#: 10000 -> 10020\r\n"),
            std::string::npos)
      << report;
  for (const std::string& text : {diff.out, report, Err()})
    EXPECT_EQ(text.find("new-secret"), std::string::npos);
  // A compare leaves no backup of its own: it writes nothing.
  EXPECT_EQ(BackupFolders(), backupsBefore);
}

TEST_F(DiffRestoreLab, RestoreFromThePushBackupPutsEveryBlockBack) {
  ASSERT_EQ(Cli("push --parallel 4 fleet.csv").status, 0) << Err();
  std::vector<Block> before;
  for (int i = 0; i < kPhones; ++i) before.push_back(Stored(i));

  std::map<int, std::map<int, std::string>> changes;
  // Every phone gets a new number, 4000 + i becoming 7000 + i, so that no block stays as it was.
  for (int i = 0; i < kPhones; ++i) changes[i] = {{col::kPhoneNumber, std::to_string(7000 + i)}};
  WriteBinaryFile(dir_.path() / "changed.csv", FleetFile(changes));
  const ShellRun push = Cli("push --parallel 4 changed.csv");
  ASSERT_EQ(push.status, 0) << push.out << Err();
  // This is the second push's backup. It holds the blocks that push replaced, which are the ones
  // collected in before.
  const std::string backup = PrintedPath(push.out, "Backup: ");
  ASSERT_FALSE(backup.empty()) << push.out;
  // Without this check, a restore that did nothing could pass on phones the push had not changed.
  for (int i = 0; i < kPhones; ++i) ASSERT_NE(Stored(i), before[i]) << Address(i);

  const ShellRun restore = Cli("restore --parallel 4 '" + backup + "'");
  EXPECT_EQ(restore.status, 0) << restore.out << Err();
  for (int i = 0; i < kPhones; ++i) EXPECT_EQ(Stored(i), before[i]) << Address(i);
  EXPECT_NE(restore.out.find("12 phones: 12 restored, 0 failed"), std::string::npos) << restore.out;
  EXPECT_NE(PrintedPath(restore.out, "Results table: ").find("/Restore"), std::string::npos);
}

// A restore that is stopped before its first phone restores none, and its log says so before
// its summary, as a stopped push's does.
TEST_F(DiffRestoreLab, StoppedRestoreWritesNothingAndSaysSo) {
  const ShellRun push = Cli("push --parallel 4 fleet.csv");
  ASSERT_EQ(push.status, 0) << push.out << Err();
  const std::string backup = PrintedPath(push.out, "Backup: ");
  ASSERT_FALSE(backup.empty()) << push.out;

  MarkSessions();
  Session session;
  session.strStartDir = dir_.path().string() + "/";
  ScriptedUiHost host;
  RestoreRun run(session, host);
  run.SetPhonesAtOnce(4);
  // The stop is requested before Start, which fixes the count in the log at 0 of 12. Start must
  // keep the request and still succeed, and the result must still list all twelve phones, each
  // with the stopped status.
  run.RequestStop();
  ASSERT_TRUE(run.Start(backup)) << run.Problem();
  run.FollowToEnd();

  const RunResult& result = run.Result();
  EXPECT_TRUE(result.stopped);
  ASSERT_EQ(result.phones.size(), static_cast<std::size_t>(kPhones));
  for (const PhoneOutcome& phone : result.phones) EXPECT_EQ(phone.status, kRunStoppedStatus);
  // Not even a read may reach a phone once the run is stopped.
  for (int i = 0; i < kPhones; ++i) EXPECT_TRUE(KindsSinceMark(i).empty()) << Address(i);
  const std::string log = ReadWholeFile(result.logPath);
  const std::size_t stopped =
      log.find("Run stopped by the user after 0 of 12 phones; 12 phones not updated.");
  EXPECT_NE(stopped, std::string::npos) << log;
  EXPECT_LT(stopped, log.find("12 phones in backup together.")) << log;
  EXPECT_FALSE(result.resultsTablePath.empty());
}

TEST_F(DiffRestoreLab, SkipUnchangedWritesNothingOnASecondPush) {
  ASSERT_EQ(Cli("push --parallel 4 fleet.csv").status, 0) << Err();
  MarkSessions();
  const ShellRun again = Cli("push --parallel 4 --skip-unchanged fleet.csv");
  EXPECT_EQ(again.status, 0) << again.out << Err();
  for (int i = 0; i < kPhones; ++i) {
    EXPECT_NE(again.out.find(Address(i) + "  " + FleetLine(i).substr(4, 17) +
                             "  Success: Config (unchanged)\n"),
              std::string::npos)
        << again.out;
    // Finding out that a block is unchanged takes one read; a write after it would show up here as
    // a second kind.
    EXPECT_EQ(KindsSinceMark(i), std::vector<std::string>{"read"}) << Address(i);
  }
  EXPECT_EQ(PrintedPath(again.out, "Backup: "), "");  // nothing written, nothing kept
  // The log's path is printed in parentheses; the capture group, element 1 of the match, is the
  // path alone.
  const auto logPath = SearchFirst(again.out, "\\(update log: ([^)]*)\\)");
  ASSERT_TRUE(logPath) << again.out;
  const std::string log = ReadWholeFile((*logPath)[1]);
  EXPECT_NE(log.find("Phone(00:1f:c6:00:02:00) config already in line, not written!"),
            std::string::npos);
}

TEST_F(DiffRestoreLab, DamagedBackupIsRefusedPhoneByPhone) {
  ASSERT_EQ(Cli("push --parallel 4 fleet.csv").status, 0) << Err();
  WriteBinaryFile(dir_.path() / "changed.csv", FleetFile({{0, {{col::kRtpTos, "1"}}},
                                                          {1, {{col::kRtpTos, "1"}}},
                                                          {2, {{col::kRtpTos, "1"}}},
                                                          {3, {{col::kRtpTos, "1"}}},
                                                          {4, {{col::kRtpTos, "1"}}}}));
  const ShellRun push = Cli("push --lines 3,4,5,6,7 changed.csv");
  ASSERT_EQ(push.status, 0) << push.out << Err();
  const std::filesystem::path backup = PrintedPath(push.out, "Backup: ");
  ASSERT_FALSE(backup.empty());
  std::vector<Block> pushed;
  for (int i = 0; i < 5; ++i) pushed.push_back(Stored(i));

  // Phone 0: its file flipped; 1: its file gone; 2: its file cut short; 3: its index lines
  // point at phone 4's address, which does not hold the block line 6 wrote; 4 stays good.
  // Each file is named by its phone's line in the configuration file (3 to 7).
  const auto file = [&](int i) { return backup / ("line-" + std::to_string(i + 3) + ".bin"); };
  std::string flipped = ReadWholeFile(file(0));
  // Flipping one bit always changes the byte but leaves the length at 8192, so the file passes the
  // length check and is caught by its SHA-256.
  flipped[700] ^= 0x40;
  WriteBinaryFile(file(0), flipped);
  std::filesystem::remove(file(1));
  WriteBinaryFile(file(2), ReadWholeFile(file(2)).substr(0, 8000));
  std::string index = ReadWholeFile(backup / "index.txt");
  // The pattern starts at the newline so that it matches only an index line beginning with 6,
  // phone 3's line in the configuration file. The group puts back everything before the address,
  // and only .104 becomes .105.
  const std::string wrongAddress =
      ReplaceMatches(index, "(\n6,[^,]*),192\\.168\\.1\\.104,", "$1,192.168.1.105,");
  // Makes sure the pattern found its line; otherwise phone 3 would be restored normally and its
  // case never tested.
  ASSERT_NE(wrongAddress, index);
  WriteBinaryFile(backup / "index.txt", wrongAddress);

  MarkSessions();
  const ShellRun restore = Cli("restore '" + backup.string() + "'");
  EXPECT_EQ(restore.status, 1) << restore.out << Err();
  const std::vector<std::string> reasons = {
      "does not match its SHA-256 in the index", "is missing or cannot be read",
      "is not 8192 bytes long", "the phone's block has changed since the run"};
  for (const std::string& reason : reasons)
    EXPECT_NE(restore.out.find(reason), std::string::npos) << reason << "\nin\n" << restore.out;
  // Phones 0-3 received nothing: the first three not even a read, the fourth's address a read.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(KindsSinceMark(i).empty()) << Address(i);
  EXPECT_TRUE(KindsSinceMark(3).empty());
  EXPECT_EQ(KindsSinceMark(4), (std::vector<std::string>{"read", "read", "write"}));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Stored(i), pushed[i]) << Address(i);
  EXPECT_NE(Stored(4), pushed[4]);  // restored

  // The test's own folder is no backup, so the whole command is refused with status 2, as opposed
  // to status 1 when single phones fail.
  EXPECT_EQ(Cli("restore '" + dir_.path().string() + "'").status, 2);
  EXPECT_NE(Err().find("is not a backup folder"), std::string::npos) << Err();
}

}  // namespace

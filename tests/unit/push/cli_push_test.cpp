// telvira-cli push end to end on loopback phones: its exit statuses, what it prints per phone,
// and the refusals before anything is sent. Loopback rows fail the file's checks, so the pushes
// here use --force and leave the settings part out.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "config/item_table.h"
#include "phonesim_fixture.h"
#include "push/config_block.h"
#include "support/loopback_addresses.h"
#include "support/shell_run.h"

namespace {

struct CliRun {
  int status = -1;
  std::string out;
};

class CliPushTest : public ExchangeTest {
 protected:
  void SetUp() override {
    ExchangeTest::SetUp();
    std::string text = std::string(NumberLineText()) + "\n" + HeadingLineText() + "\n";
    for (int phone : {kHealthy, kRefusing, kHealthy2}) {
      text += "-,-," + Mac(phone) + "," + Addr(phone) + ",100" + std::to_string(phone) + ",id" +
              std::to_string(phone) +
              ",pw,255.255.255.0,192.168.1.1,NULL,NULL,ENABLE,,NULL,RFC2833,5060,5060,10000,0,"
              "Tone1,G.711U,20,8,DISABLE,ENABLE,NULL,61,NO,NO\n";
    }
    WriteBinaryFile(dir_ / "fleet.csv", text);
    WriteBinaryFile(dir_ / "book.csv", "VoIP_FDB\nPhone#\n,,,,,,,,,,,Front Desk,2001\n");
    WriteBinaryFile(dir_ / "fdb.csv", "VoIP_FDB\nPhone#\n2001,192.168.1.101\n");
  }

  // env: assignments put before the command ("TELVIRA_HKCU=..."); errFile: where stderr goes.
  CliRun Run(const std::string& args, const std::string& env = "",
             const std::string& errFile = "/dev/null") {
    const std::string command = "cd '" + dir_.string() + "' && " + env +
                                " '" TELVIRA_CLI_EXE "' push " + args + " 2>'" + errFile + "'";
    const ShellRun shell = RunShell(command);
    CliRun run{shell.status, shell.out};
    return run;
  }
  // The update log file of the last run's load: the newest Log*.txt the tool made there.
  // Loads of one second share a name with a "-2", "-3", ... suffix, so the newest is the one
  // made last, not the last by name.
  std::string LogPath() const {
    std::filesystem::path newest;
    std::filesystem::file_time_type newestTime{};
    for (const auto& e : std::filesystem::directory_iterator(dir_)) {
      const std::string name = e.path().filename().string();
      if (name.rfind("Log", 0) != 0 || name == session_.strLogFileName) continue;
      if (newest.empty() || e.last_write_time() > newestTime) {
        newest = e.path();
        newestTime = e.last_write_time();
      }
    }
    return newest.string();
  }
  std::string Line(int phone, const std::string& status) const {
    return Addr(phone) + "  " + Mac(phone) + "  " + status + "\n";
  }
};

TEST_F(CliPushTest, RefusalsBeforeAnythingIsSent) {
  struct Case {
    std::string args;
    int status;
  };
  for (const Case& c : {
           Case{"", 64}, Case{"--parts", 64}, Case{"--parts config,phone fleet.csv", 64},
           Case{"--parts phonebook fleet.csv", 64}, Case{"--lines 3,x fleet.csv", 64},
           Case{"--lines 0 fleet.csv", 64}, Case{"--bogus fleet.csv", 64},
           Case{"fleet.csv other.csv", 64},
           Case{"--force --lines 4,9 fleet.csv", 64},  // line 9 holds no phone
           Case{"missing.csv", 2}, Case{"--force --parts fdb --address missing.csv fleet.csv", 2},
           Case{"--force --parts phonebook --address fdb.csv fleet.csv", 2},
           Case{"--force --parts fdb --address fleet.csv fleet.csv", 2},  // no header
           Case{"fleet.csv", 1},  // the loopback rows fail the checks
           Case{"--retry missing.csv fleet.csv", 2},
           Case{"--retry book.csv fleet.csv", 2},  // not a results table
       }) {
    EXPECT_EQ(Run(c.args).status, c.status) << c.args;
  }
  // The new options' usage errors are found before the load: no update log file is made.
  const auto entries = [this] {
    return std::distance(std::filesystem::directory_iterator(dir_),
                         std::filesystem::directory_iterator());
  };
  const auto before = entries();
  for (const char* args : {"--parallel 0 fleet.csv", "--parallel 101 fleet.csv",
                           "--parallel x fleet.csv", "--parallel", "--output-dir nowhere fleet.csv",
                           "--output-dir fleet.csv fleet.csv", "--retry '' fleet.csv"}) {
    EXPECT_EQ(Run(args).status, 64) << args;
  }
  EXPECT_EQ(entries(), before);
  for (int phone : {kHealthy, kHealthy2}) {
    EXPECT_TRUE(SessionsSoFar(phone).empty()) << phone;
  }
}

TEST_F(CliPushTest, OneLinePerPhoneThenTheSummary) {
  CliRun run = Run("--force --parts phonebook,fdb --address book.csv fleet.csv");
  EXPECT_EQ(run.status, 2);  // book.csv has no FDB entry

  WriteBinaryFile(dir_ / "both.csv",
                  "VoIP_FDB\nPhone#\n2001,192.168.1.101,,,,,,,,,,Front Desk,2001\n");
  run = Run("--force --parts phonebook,fdb --address both.csv fleet.csv");
  EXPECT_EQ(run.status, 1);
  const std::string head = Line(kHealthy, "Success: PhoneBook&FDB") +
                           Line(kRefusing, "Fail: PhoneBook&FDB  (refused by the phone)") +
                           Line(kHealthy2, "Success: PhoneBook&FDB") +
                           "3 phones: 2 succeeded, 1 failed (update log: " + LogPath() +
                           ")\nResults table: " + dir_.string() + "/Update";
  EXPECT_EQ(run.out.substr(0, head.size()), head);

  run = Run("--force --parts phonebook --address book.csv --lines 5,3 fleet.csv");
  EXPECT_EQ(run.status, 0);
  const std::string selected =
      Line(kHealthy, "Success: PhoneBook") + Line(kHealthy2, "Success: PhoneBook") +
      "2 phones: 2 succeeded, 0 failed (update log: " + LogPath() + ")\nResults table: ";
  EXPECT_EQ(run.out.substr(0, selected.size()), selected);
}

// --retry reads a results table's rows as the failure filter does: "Fail: ..." and a status
// left "setting,updating..." (its comma is its own) are retried, "Success: ..." and "-" not;
// rows of phones the file does not hold are passed over.
TEST_F(CliPushTest, RetryTakesTheRowsTheTableListsAsFailed) {
  const std::string rest = ",255.255.255.0\r\n";
  WriteBinaryFile(dir_ / "earlier.csv",
                  NumberLineText() + "\r\n" + ResultsHeadingText() + "\r\n" +
                      "Success: PhoneBook,26.01.02 03:04:05," + Mac(kHealthy) + rest +
                      "Fail: PhoneBook,26.01.02 03:04:05," + Mac(kRefusing) + rest +
                      "setting,updating...,26.01.02 03:04:05," + Mac(kHealthy2) + rest +
                      "Fail: PhoneBook,26.01.02 03:04:05,00:EE:EE:EE:EE:EE" + rest);
  CliRun run = Run("--force --parts phonebook --address book.csv --retry earlier.csv fleet.csv");
  EXPECT_EQ(run.status, 1);
  const std::string head = Line(kRefusing, "Fail: PhoneBook  (refused by the phone)") +
                           Line(kHealthy2, "Success: PhoneBook") + "2 phones: 1 succeeded";
  EXPECT_EQ(run.out.substr(0, head.size()), head) << run.out;
}

// Two pushes of one user at once (two windows, a window and a cron job) on disjoint lines of
// one fleet, while a third process of the user keeps rewriting the per-user "Peer" value:
// every phone gets exactly its own run's block.
TEST_F(CliPushTest, TwoPushesAtOnceWriteOnlyTheirOwnPhones) {
  constexpr int kFirst = 20, kCount = 8;
  PhonesimOptions sim;
  sim.exe = PHONESIM_EXE;
  sim.phones = Addr(kFirst) + "-" + Addr(kFirst + kCount - 1);
  PhonesimRunner fleet(sim);
  ASSERT_TRUE(fleet.Ready());
  std::string text = std::string(NumberLineText()) + "\n" + HeadingLineText() + "\n";
  for (int i = 0; i < kCount; ++i) {
    const int phone = kFirst + i;
    text += "-,-,00:1A:2B:00:01:" + std::to_string(10 + i) + "," + Addr(phone) + ",200" +
            std::to_string(i) + ",id" + std::to_string(phone) +
            ",pw,255.255.255.0,192.168.1.1,NULL,NULL,ENABLE,,NULL,RFC2833,5060,5060,10000,0,"
            "Tone1,G.711U,20,8,DISABLE,ENABLE,NULL,61,NO,NO\n";
  }
  WriteBinaryFile(dir_ / "office.csv", text);  // phones on lines 3 to 10
  WriteBinaryFile(dir_ / "book-a.csv", "VoIP_FDB\nPhone#\n,,,,,,,,,,,Alpha Desk,3001\n");
  WriteBinaryFile(dir_ / "book-b.csv", "VoIP_FDB\nPhone#\n,,,,,,,,,,,Bravo Desk,3002\n");

  std::atomic<bool> done{false};
  std::thread otherWindow([&] {
    while (!done) Profile::WriteInt("Peer", "IPAddress", PeerAddressValue(Addr(kAbsent)));
  });
  CliRun a, b;
  std::thread runA([&] {
    a = Run("--force --parts phonebook --address book-a.csv --lines 3,4,5,6 office.csv");
  });
  std::thread runB([&] {
    b = Run("--force --parts phonebook --address book-b.csv --lines 7,8,9,10 office.csv");
  });
  runA.join();
  runB.join();
  done = true;
  otherWindow.join();
  EXPECT_EQ(a.status, 0) << a.out;
  EXPECT_EQ(b.status, 0) << b.out;

  for (int i = 0; i < kCount; ++i) {
    const std::string address = Addr(kFirst + i);
    SCOPED_TRACE(address);
    const auto sessions = phonesim::WaitForSessions(fleet.StateDir(), address, 2, 3000);
    ASSERT_EQ(sessions.size(), 2u);  // one read, one write: nobody else's
    Block stored;
    ASSERT_TRUE(phonesim::ReadStoredBlock(fleet.StateDir(), address, stored));
    const std::string book(
        reinterpret_cast<const char*>(stored.data()) + block::kPhonebookTable.offset,
        block::kPhonebookTable.width);
    EXPECT_NE(book.find(i < 4 ? "Alpha Desk" : "Bravo Desk"), std::string::npos);
  }
}

// A settings folder that cannot be written is said once and changes nothing else.
TEST_F(CliPushTest, SettingsThatCannotBeSavedAreSaidOnceAndThePhonesStillGetTheirBlocks) {
  WriteBinaryFile(dir_ / "not-a-folder", "x");
  const std::string err = (dir_ / "push.err").string();
  const CliRun run = Run("--force --parts phonebook --address book.csv --lines 3,5 fleet.csv",
                         "TELVIRA_HKCU='" + (dir_ / "not-a-folder" / "hkcu").string() + "'", err);
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find(Line(kHealthy, "Success: PhoneBook")), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(Line(kHealthy2, "Success: PhoneBook")), std::string::npos) << run.out;
  const std::string said = ReadFile(err);
  const std::string warning = "Settings cannot be saved in ";
  ASSERT_NE(said.find(warning), std::string::npos) << said;
  EXPECT_EQ(said.find(warning, said.find(warning) + 1), std::string::npos) << said;
}

// A rejected line is a phone that was not updated; lines that can hold no phone are a usage
// error found before anything is written.
TEST_F(CliPushTest, RejectedLineIsAPhoneNotUpdated) {
  std::string text = ReadFile(dir_ / "fleet.csv");
  text += "-,-,not-a-mac," + Addr(kHealthy2) + ",1009\n";  // line 6: too few items
  WriteBinaryFile(dir_ / "fleet.csv", text);
  CliRun run = Run("--force --parts phonebook --address book.csv --lines 3,6 fleet.csv");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("line 6  not updated: the line was rejected"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find(Line(kHealthy, "Success: PhoneBook")), std::string::npos) << run.out;

  const auto logsBefore = LogPath();
  for (const char* lines : {"1", "2", "11", "3,99"}) {
    EXPECT_EQ(Run(std::string("--force --parts phonebook --address book.csv --lines ") + lines +
                  " fleet.csv")
                  .status,
              64)
        << lines;
  }
  EXPECT_EQ(LogPath(), logsBefore);  // no load was started: no new update log
}

// --force pushes rows that failed the file's checks, but never to an address no phone can
// have: a text that is not a dotted quad (which would become 255.255.255.255), a broadcast or
// multicast address, or 0.x.x.x. Such a row fails without a connection.
TEST_F(CliPushTest, ForceNeverContactsARowWhoseAddressNoPhoneCanHave) {
  const std::string fleet = ReadFile(dir_ / "fleet.csv");
  std::string text = fleet.substr(0, fleet.find('\n', fleet.find('\n') + 1) + 1);
  const std::string row =
      fleet.substr(text.size(), fleet.find('\n', text.size()) + 1 - text.size());
  for (const char* address : {"phone.lan", "10.0.0", "255.255.255.255", "224.0.0.1", "0.0.0.9"}) {
    std::string bad = row;
    bad.replace(bad.find(Addr(kHealthy)), Addr(kHealthy).size(), address);
    text += bad;
  }
  WriteBinaryFile(dir_ / "bad.csv", text);
  CliRun run = Run("--force --parts phonebook --address book.csv bad.csv");
  EXPECT_EQ(run.status, 1);
  for (const char* address : {"phone.lan", "10.0.0", "255.255.255.255", "224.0.0.1", "0.0.0.9"})
    EXPECT_NE(run.out.find(std::string(address) + "  " + Mac(kHealthy) +
                           "  Fail: PhoneBook  (its IP "
                           "address is not one a phone can have: it was not contacted)"),
              std::string::npos)
        << address << "\n"
        << run.out;
  EXPECT_NE(ReadFile(LogPath()).find("ERROR: Phone(" + Mac(kHealthy) +
                                     ") IP address error, not contacted!"),
            std::string::npos);
}

// A disk that fills during a run: a small file system of the test's own (root only, in a mount
// namespace of its own) with room for the log, the two backups and their index but not the
// results table. The run names the table and fails, never an exit 0 without it. The healthy
// phones only, so that nothing else would fail the run.
TEST_F(CliPushTest, AResultsTableTheDiskCannotTakeFailsThePush) {
  if (::geteuid() != 0) GTEST_SKIP() << "a file system of the test's own needs root";
  const std::filesystem::path full = dir_ / "full";
  std::filesystem::create_directory(full);
  const std::string err = (dir_ / "err.txt").string();
  // Pages: the log 1, each backup 2, the index 1.
  const std::string inside =
      "mount -t tmpfs -o size=256k tmpfs '" + full.string() + "' && cp fleet.csv book.csv '" +
      full.string() + "' && cd '" + full.string() +
      "' && fallocate -l \\$(( (\\$(stat -f -c %a .) - 6) * \\$(stat -f -c %S .) )) filler && '" +
      TELVIRA_CLI_EXE "' push --force --parts phonebook --address book.csv --lines 3,5 fleet.csv";
  const ShellRun run =
      RunShell("cd '" + dir_.string() + "' && unshare -m sh -c \"" + inside + "\" 2>'" + err + "'");
  const std::string said = ReadFile(err);
  EXPECT_EQ(run.status, 2) << run.out << said;
  EXPECT_EQ(run.out.find("Results table:"), std::string::npos) << run.out;
  EXPECT_NE(said.find("The results table " + full.string() + "/Update"), std::string::npos) << said;
  EXPECT_NE(said.find("could not be written whole (No space left on device)"), std::string::npos)
      << said;
}

}  // namespace

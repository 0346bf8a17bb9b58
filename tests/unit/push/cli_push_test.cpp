// telvira-cli push end to end on loopback phones: its exit statuses, what it prints per phone,
// and the refusals before anything is sent. Loopback rows fail the file's checks, so the pushes
// here use --force and leave the settings part out.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "config/item_table.h"
#include "phonesim_fixture.h"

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

  CliRun Run(const std::string& args) {
    const std::string command =
        "cd '" + dir_.string() + "' && '" TELVIRA_CLI_EXE "' push " + args + " 2>/dev/null";
    CliRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
      run.out.append(buffer, n);
    }
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
  }
  // The update log file of the last run's load: the newest Log*.txt the tool made there.
  std::string LogPath() const {
    std::string newest;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) {
      const std::string name = e.path().filename().string();
      if (name.rfind("Log", 0) != 0 || name == strLogFileName) continue;
      if (e.path().string() > newest) newest = e.path().string();
    }
    return newest;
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
       }) {
    EXPECT_EQ(Run(c.args).status, c.status) << c.args;
  }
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
                           Line(kRefusing, "Fail: PhoneBook&FDB") +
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

}  // namespace

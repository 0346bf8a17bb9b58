// telvira-cli push and telvira-cli firmware killed with SIGKILL at random moments (a seeded
// number of phone sessions into the run; the seed is printed, TELVIRA_CRASH_SEED repeats it).
// After each kill: every phone the program reported finished is in the update log, complete;
// no log line is cut; a results table is whole or absent; the settings and the state log hold
// only whole values. Then the same runs, started again, succeed.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "link/link_config.h"
#include "phonesim/session_record.h"
#include "support/lab_fixture.h"
#include "support/temp_dir.h"
#include "support/wait_for.h"

namespace {

namespace fs = std::filesystem;

constexpr int kKillsPerKind = 4;
constexpr int kPushPhones = 5;      // per kill: .101 and up
constexpr int kFirmwarePhones = 4;  // per kill: .121 and up
constexpr const char* kFirmwareTexts[] = {"Transfer firmware finished!", "Invalid update method",
                                          "Can not connect to IP phone", "Tcp connection failed",
                                          "Can not open update firmware file"};

std::string Address(int host) { return "192.168.1." + std::to_string(host); }

std::string Mac(int host) {
  char mac[32];
  std::snprintf(mac, sizeof mac, "00:1f:c6:00:04:%02x", host);
  return mac;
}

std::string FleetFile(const fs::path& path, const std::vector<int>& hosts) {
  std::string lines;
  for (const int h : hosts) lines += ConfigLine(LabPhoneItems(Mac(h), Address(h), h));
  std::ofstream(path, std::ios::binary) << ConfigFileText(lines);
  return path.string();
}

// True when the phone takes a TCP connection now: a phone that has just taken an image refuses
// them until it has rebooted.
bool AcceptsConnections(int host) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(kPhonePort);
  inet_pton(AF_INET, Address(host).c_str(), &to.sin_addr);
  const bool accepted = connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0;
  close(fd);
  return accepted;
}

std::size_t SessionCount(const std::vector<int>& hosts) {
  std::size_t n = 0;
  for (const int h : hosts) n += phonesim::ReadSessions(LabStateDir(), Address(h)).size();
  return n;
}

std::vector<std::string> Lines(const std::string& text, const std::string& end) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t stop = text.find(end, at);
    if (stop == std::string::npos) stop = text.size();
    lines.push_back(text.substr(at, stop - at));
    at = stop + end.size();
  }
  return lines;
}

std::vector<fs::path> FilesStartingWith(const fs::path& dir, const std::string& prefix) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename().string().rfind(prefix, 0) == 0) files.push_back(entry.path());
  return files;
}

class CrashLab : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The loaders of a killed firmware run go on; they become this process's children, so the
    // test can wait for them to end.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    const char* given = std::getenv("TELVIRA_CRASH_SEED");
    seed_ =
        given ? static_cast<unsigned>(std::strtoul(given, nullptr, 10)) : std::random_device{}();
    std::printf("crash seed %u (TELVIRA_CRASH_SEED=%u repeats it)\n", seed_, seed_);
  }
  void SetUp() override {
    if (LabStateDir().empty()) GTEST_SKIP() << "needs the lab (lab/with-lab)";
    RecordProperty("seed", std::to_string(seed_));
    hive_ = scratch_.path() / "hive";
    setenv("TELVIRA_HKCU", hive_.c_str(), 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    std::ofstream(scratch_.path() / "addresses.csv", std::ios::binary)
        << "VoIP_FDB,,,,,,,,,,,ADDRESS,\r\n"
           "Phone#,IPaddress,Phone#,IPaddress,Phone#,IPaddress,Phone#,IPaddress,Phone#,"
           "IPaddress,,Name,Phone#\r\n"
           "3001,192.168.1.102,,,,,,,,,,Reception,3001\r\n";
    std::ofstream(scratch_.path() / "image.bin", std::ios::binary) << std::string(2500, 'F');
  }

  // telvira-cli with args in dir (its start folder), stdout and stderr into files there.
  pid_t Spawn(const fs::path& dir, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {TELVIRA_CLI_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    return SpawnInFolder(dir, argv);
  }

  std::vector<std::string> Args(bool firmware, const std::string& fleet) {
    if (firmware)
      return {"firmware",  "--image", (scratch_.path() / "image.bin").string(),
              "--loaders", "2",       fleet};
    return {"push",
            "--parts",
            "config,phonebook,fdb",
            "--address",
            (scratch_.path() / "addresses.csv").string(),
            fleet};
  }

  // Waits for the program and every loader it left behind.
  static int WaitForAll(pid_t pid) {
    int status = -1;
    waitpid(pid, &status, 0);
    for (int other; waitpid(-1, &other, 0) > 0 || errno == EINTR;) {
    }
    return status;
  }

  // What must hold after a run ended in any way.
  void CheckAfterKill(bool firmware, const fs::path& dir, const std::vector<int>& hosts) {
    // The phones it reported finished, one line each as it ended.
    std::set<std::string> finished;
    for (const std::string& line : Lines(ReadWholeFile(dir / "stdout"), "\n"))
      if (line.rfind("192.168.1.", 0) == 0) finished.insert(line.substr(0, line.find(' ')));

    // A firmware run keeps its finished phones in a journal until its report is in the log.
    std::vector<fs::path> logs;
    std::string journals;
    for (const fs::path& file : FilesStartingWith(dir, "Log")) {
      if (file.extension() == ".firmware-journal")
        journals += ReadWholeFile(file);
      else
        logs.push_back(file);
    }
    ASSERT_LE(logs.size(), 1u);
    const std::string log = logs.empty() ? "" : ReadWholeFile(logs[0]);
    if (!finished.empty()) {
      ASSERT_EQ(logs.size(), 1u);
    }
    for (const int h : hosts) {
      if (!finished.count(Address(h))) continue;
      const auto sessions = phonesim::ReadSessions(LabStateDir(), Address(h));
      bool reached = false;
      for (const auto& s : sessions)
        reached |= firmware ? s.kind == "firmware" && s.replies > s.chunks : s.stored;
      EXPECT_TRUE(reached) << Address(h) << " was reported finished";
      const std::vector<std::string> entries =
          firmware ? std::vector<std::string>{") Transfer firmware finished!"}
                   : std::vector<std::string>{") config update success!",
                                              ") internal phonebook update success!",
                                              ") FDB update success!"};
      for (const std::string& entry : entries)
        EXPECT_NE((log + journals).find("\r\nPhone(" + Mac(h) + entry + "\r\n\r\n"),
                  std::string::npos)
            << Address(h) << entry;
    }
    // No line is cut: every line ends, but the summary's last, which is written without one.
    const std::size_t lastEnd = log.rfind("\r\n");
    const std::string tail = lastEnd == std::string::npos ? log : log.substr(lastEnd + 2);
    EXPECT_TRUE(tail.empty() || tail == "Please check update Log file!") << tail;

    // A results table is whole or not there.
    for (const fs::path& table : FilesStartingWith(dir, firmware ? "Firmware" : "Update")) {
      const std::string text = ReadWholeFile(table);
      EXPECT_EQ(Lines(text, "\r\n").size(), hosts.size() + 2) << table;
      EXPECT_EQ(text.substr(text.size() - 2), "\r\n") << table;
    }
    for (const fs::path& leftover : FilesStartingWith(dir, "."))
      EXPECT_EQ(leftover.extension(), ".tmp") << leftover;  // never under a table's name

    // Settings and state log: whole values only (a write is a temp file and a rename).
    if (!fs::exists(hive_)) return;
    for (const auto& entry : fs::recursive_directory_iterator(hive_)) {
      if (!entry.is_regular_file()) continue;
      const std::string name = entry.path().filename().string();
      if (name.rfind(".tmp", 0) == 0) continue;
      const std::string value = ReadWholeFile(entry.path());
      const std::string key = entry.path().parent_path().filename().string();
      if (name.rfind("item", 0) == 0) {
        bool known = false;
        for (const char* text : kFirmwareTexts) known |= value == text;
        EXPECT_TRUE(known) << entry.path() << ": " << value;
      } else if (key == "Peer" || name == "PhonesAtOnce") {
        EXPECT_FALSE(value.empty()) << entry.path();
        EXPECT_EQ(value.find_first_not_of("0123456789"), std::string::npos) << entry.path();
      } else if (name == "SrcName") {
        EXPECT_TRUE(value.empty() || fs::exists(value)) << entry.path() << ": " << value;
      }
    }
  }

  static inline unsigned seed_ = 0;
  TempDir scratch_{"telvira-crash-lab"};
  fs::path hive_;
};

TEST_F(CrashLab, KilledRunsLoseNothingTheyFinishedAndTheNextRunWorks) {
  std::mt19937 random(seed_);
  for (const bool firmware : {false, true}) {
    const int perKill = firmware ? kFirmwarePhones : kPushPhones;
    const int first = firmware ? 121 : 101;
    std::string firstFleet;
    std::vector<int> firstHosts;
    for (int kill = 0; kill < kKillsPerKind; ++kill) {
      std::vector<int> hosts;
      for (int h = 0; h < perKill; ++h) hosts.push_back(first + kill * perKill + h);
      const fs::path dir =
          scratch_.path() / ((firmware ? "firmware-" : "push-") + std::to_string(kill));
      fs::create_directories(dir);
      const std::string fleet = FleetFile(dir / "fleet.csv", hosts);
      if (kill == 0) {
        firstFleet = fleet;
        firstHosts = hosts;
      }
      // Somewhere from before the first phone to after the last: a push records two sessions
      // per phone, a firmware run one (the probe finds the phone rebooting).
      const std::size_t sessionsPerPhone = firmware ? 1 : 2;
      const std::size_t at =
          std::uniform_int_distribution<std::size_t>(0, hosts.size() * sessionsPerPhone)(random);
      SCOPED_TRACE((firmware ? "firmware" : "push") + std::string(" killed after ") +
                   std::to_string(at) + " sessions");
      const pid_t pid = Spawn(dir, Args(firmware, fleet));
      ASSERT_GT(pid, 0);
      WaitFor([&] { return SessionCount(hosts) >= at || waitpid(pid, nullptr, WNOHANG) == pid; },
              std::chrono::seconds(60));
      ::kill(pid, SIGKILL);
      WaitForAll(pid);
      std::size_t reported = 0;
      for (const std::string& line : Lines(ReadWholeFile(dir / "stdout"), "\n"))
        reported += line.rfind("192.168.1.", 0) == 0;
      std::printf("%s killed once %zu sessions had ended: %zu of %zu phones reported finished\n",
                  firmware ? "firmware" : "push", at, reported, hosts.size());
      CheckAfterKill(firmware, dir, hosts);
    }
    // The next start works: the first fleet again, to its end, once its phones are back from
    // the reboot an image the killed run sent them may have started.
    ASSERT_TRUE(WaitFor(
        [&] { return std::all_of(firstHosts.begin(), firstHosts.end(), AcceptsConnections); },
        std::chrono::seconds(30)));
    const fs::path again = scratch_.path() / (firmware ? "firmware-again" : "push-again");
    const int status = WaitForAll(Spawn(again, Args(firmware, firstFleet)));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << ReadWholeFile(again / "stdout") << ReadWholeFile(again / "stderr")
        << ReadWholeFile(FilesStartingWith(again, "Log").at(0));
    const std::string out = ReadWholeFile(again / "stdout");
    for (const int h : firstHosts)
      EXPECT_NE(
          out.find(Address(h) + "  " + Mac(h) + "  " +
                   (firmware ? "Transfer firmware finished!" : "Success: Config&PhoneBook&FDB")),
          std::string::npos)
          << out;
    CheckAfterKill(firmware, again, firstHosts);
  }
}

}  // namespace

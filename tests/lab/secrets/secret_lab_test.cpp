// The digest password goes to the phone and nowhere else: telvira-cli check, push and firmware
// over a fleet whose passwords share a stem, with debug output on; the stem must not appear in
// anything the runs leave behind or show: update logs, results tables, stdout, stderr (where the
// debug output goes), the settings tree with the state log, or the command line of telvira-cli
// and of each Loadmule while they run; telvira-cli runs with core files off. The phones do
// receive the passwords.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "config/item_table.h"
#include "phonesim/session_record.h"
#include "support/lab_fixture.h"
#include "support/temp_dir.h"
#include "support/text_match.h"
#include "support/wait_for.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kStem = "Zq8vW3kPx";

std::string Line(int host, const std::string& password, const std::string& phoneNumber) {
  char mac[32];
  std::snprintf(mac, sizeof mac, "00:1f:c6:00:05:%02x", host);
  std::vector<std::string> items = LabPhoneItems(mac, "192.168.1." + std::to_string(host), host);
  items[col::kPhoneNumber] = phoneNumber;
  items[col::kDigestPassword] = password;
  return ConfigLine(items);
}

// A file under /proc, empty when its process ended meanwhile.
std::string ReadProc(const fs::path& path) {
  try {
    return ReadWholeFile(path);
  } catch (const std::exception&) {
    return "";
  }
}

// The command line of a process, its NUL separators as spaces; empty once it is gone.
std::string CommandLine(pid_t pid) {
  std::string text = ReadProc("/proc/" + std::to_string(pid) + "/cmdline");
  for (char& c : text)
    if (c == '\0') c = ' ';
  return text;
}

std::vector<pid_t> ChildrenOf(pid_t parent) {
  std::vector<pid_t> children;
  std::error_code ec;
  for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = ReadProc(it->path() / "stat");
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    int ppid = 0;
    if (std::sscanf(stat.c_str() + close + 1, " %*c %d", &ppid) == 1 && ppid == parent)
      children.push_back(std::stoi(name));
  }
  return children;
}

class SecretLab : public testing::Test {
 protected:
  void SetUp() override {
    if (LabStateDir().empty()) GTEST_SKIP() << "needs the lab (lab/with-lab)";
    setenv("TELVIRA_HKCU", (dir_ / "hive").c_str(), 1);
    setenv("TELVIRA_DEBUG", "1", 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    // Two phones that take their settings, one that never answers, and a line that is rejected.
    const std::string lines =
        Line(101, std::string(kStem) + "1", "3001") + Line(102, std::string(kStem) + "2", "3002") +
        Line(103, std::string(kStem) + "3", "3003") + Line(104, std::string(kStem) + "4", "30#4");
    std::ofstream(dir_ / "fleet.csv", std::ios::binary) << ConfigFileText(lines);
    std::ofstream(dir_ / "image.bin", std::ios::binary) << std::string(300, 'I');
  }

  // Runs telvira-cli with args in dir_/name; stdout and stderr go to files there. Meanwhile
  // the command lines of the program and of its children are collected.
  int Run(const std::string& name, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {TELVIRA_CLI_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    const pid_t pid = SpawnInFolder(dir_ / name, argv);
    int status = -1;
    std::string lastCoreLimit;  // once it runs: the first looks may come before its start-up
    WaitFor(
        [&] {
          commandLines_.insert(CommandLine(pid));
          const std::string limits = ReadProc("/proc/" + std::to_string(pid) + "/limits");
          const std::size_t core = limits.find("Max core file size");
          if (core != std::string::npos)
            lastCoreLimit = limits.substr(core, limits.find('\n', core) - core);
          for (const pid_t child : ChildrenOf(pid)) commandLines_.insert(CommandLine(child));
          return waitpid(pid, &status, WNOHANG) == pid;
        },
        std::chrono::seconds(120));
    coreLimits_.push_back(lastCoreLimit);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  TempDir scratch_{"telvira-secret-lab"};
  fs::path dir_ = scratch_.path();
  std::set<std::string> commandLines_;
  std::vector<std::string> coreLimits_;  // each run's "Max core file size", as last seen
};

TEST_F(SecretLab, DigestPasswordReachesOnlyThePhone) {
  const std::string fleet = (dir_ / "fleet.csv").string();
  Run("check", {"check", "--print-table", fleet});
  EXPECT_EQ(Run("push", {"push", fleet}), 1);
  EXPECT_EQ(Run("firmware", {"firmware", "--image", (dir_ / "image.bin").string(), fleet}), 1);

  // The runs did what they should: the phones hold their passwords, the tables the mask.
  std::vector<unsigned char> block;
  ASSERT_TRUE(phonesim::ReadStoredBlock(LabStateDir(), "192.168.1.101", block));
  const std::string stored(block.begin(), block.end());
  EXPECT_NE(stored.find(std::string(kStem) + "1"), std::string::npos);
  bool tables = false;
  for (const auto& entry : fs::recursive_directory_iterator(dir_))
    if (entry.path().extension() == ".csv" && entry.path().filename() != "fleet.csv") {
      tables = true;
      EXPECT_NE(ReadWholeFile(entry.path()).find(",******,"), std::string::npos) << entry.path();
    }
  EXPECT_TRUE(tables);
  EXPECT_NE(ReadWholeFile(dir_ / "push" / "stderr").find("joined the meeting"), std::string::npos)
      << "debug output is on";
  EXPECT_GE(commandLines_.size(), 4u) << "telvira-cli three times and a Loadmule";

  // Nowhere else. A push's backup keeps the blocks as the phones held them, passwords and
  // all, so that they can go back: those files are for their owner only.
  for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
    if (!entry.is_regular_file() || entry.path() == dir_ / "fleet.csv") continue;
    if (entry.path().parent_path().filename().string().rfind("Backup", 0) == 0) {
      EXPECT_EQ(entry.status().permissions() & fs::perms::all,
                fs::perms::owner_read | fs::perms::owner_write)
          << entry.path();
      continue;
    }
    EXPECT_EQ(ReadWholeFile(entry.path()).find(kStem), std::string::npos) << entry.path();
  }
  for (const std::string& line : commandLines_)
    EXPECT_EQ(line.find(kStem), std::string::npos) << line;
  // Nor in a core file: the program that reads the passwords writes none.
  // The push and the firmware run wait 10 s for the silent phone: long after their start-up.
  ASSERT_EQ(coreLimits_.size(), 3u);
  for (const std::string& line : {coreLimits_[1], coreLimits_[2]})
    EXPECT_TRUE(ContainsMatch(line, R"(size\s+0\s+0\s)")) << line;
}

}  // namespace

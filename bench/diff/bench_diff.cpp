// bench-diff: `telvira-cli diff` over 200 healthy simulated phones (file load, one read link per
// phone, the compare, the diff report) against `telvira-cli push` of the same file to the same
// phones (two links per phone, the backup, log and results table), interleaved in one run.
// Prints both times and their ratio. Goal: the diff takes at most 0.6 times the push (it reads
// and does not write). The phones live in the lab, so it needs root; it re-runs itself inside
// lab/with-lab.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/lab_main.h"
#include "config/item_table.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPhones = 200;
constexpr int kFirstHost = 31;  // 192.168.1.31 - 192.168.1.230
constexpr int kRuns = 5;

std::string Address(int i) { return "192.168.1." + std::to_string(kFirstHost + i); }

std::string FleetFile() {
  std::string text = std::string(NumberLineText()) + "\r\n" + HeadingLineText() + "\r\n";
  for (int i = 0; i < kPhones; ++i) {
    char mac[32];
    std::snprintf(mac, sizeof mac, "00:1f:c6:00:%02x:%02x", i >> 8, i & 255);
    text += std::string("-,-,") + mac + "," + Address(i) + "," + std::to_string(4000 + i) + ",ext" +
            std::to_string(4000 + i) + ",pw" + std::to_string(i) +
            ",255.255.255.0,192.168.1.1,192.168.1.2,NULL,ENABLE,192.168.1.5,voip.office.lan,"
            "RFC2833,5060,5060,10000,184,Tone" +
            std::to_string(i % 13 + 1) + ",G.711U,20,8,DISABLE,ENABLE,192.168.1.9,61,NO,NO\r\n";
  }
  return text;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// telvira-cli <command> ../fleet.csv in dir. Seconds, or -1 when it ended with another status
// than expected.
double CliRun(const char* command, const fs::path& dir, int expectedStatus) {
  fs::create_directories(dir);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(127);
    execl(TELVIRA_CLI, TELVIRA_CLI, command, "../fleet.csv", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  const double seconds = Seconds(start);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != expectedStatus) {
    std::fprintf(stderr, "bench-diff: telvira-cli %s ended with status %d\n", command, status);
    return -1;
  }
  return seconds;
}

int RunInLab() {
  const TempDir work("telvira-bench-diff");
  const fs::path& dir = work.path();
  if (dir.empty()) return 1;
  fs::create_directories(dir / "hkcu");
  setenv("TELVIRA_HKCU", (dir / "hkcu").c_str(), 1);
  std::ofstream(dir / "fleet.csv", std::ios::binary) << FleetFile();

  // Best of a few runs of each, interleaved, so a hiccup of the machine hurts neither side.
  // After the first push every phone is in line with the file: the diffs find nothing (0).
  double push = 1e9, diff = 1e9;
  for (int run = 0; run < kRuns; ++run) {
    const double p = CliRun("push", dir / ("push" + std::to_string(run)), 0);
    const double d = CliRun("diff", dir / ("diff" + std::to_string(run)), 0);
    if (p < 0 || d < 0) return 1;
    push = std::min(push, p);
    diff = std::min(diff, d);
  }
  std::printf("bench-diff: %d phones, config part, best of %d\n", kPhones, kRuns);
  std::printf("  telvira-cli push   %8.3f s  %8.1f phones/s\n", push, kPhones / push);
  std::printf("  telvira-cli diff   %8.3f s  %8.1f phones/s\n", diff, kPhones / diff);
  std::printf("  ratio (diff / push): %.2f  (goal: at most 0.60)\n", diff / push);
  return 0;
}

}  // namespace

int main() {
  return RunInLabPhones("bench-diff", Address(0) + "-" + Address(kPhones - 1), RunInLab);
}

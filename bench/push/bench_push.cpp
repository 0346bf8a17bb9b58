// bench-push: a setting run of all three parts over 200 healthy simulated phones through
// `telvira-cli push` (file load, two links per phone, log, results table), against the plain
// client doing the same read and write exchanges over the same phones in the same run.
// Prints phones per second for both and their ratio. Goal: within 1.5 times the plain client.
// The phones live in the lab, so it needs root; it re-runs itself inside lab/with-lab.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/lab_main.h"
#include "common/plain_client.h"
#include "config/item_table.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPhones = 200;
constexpr int kFirstHost = 31;  // 192.168.1.31 - 192.168.1.230
constexpr int kRuns = 5;

std::string Address(int i) { return "192.168.1." + std::to_string(kFirstHost + i); }
std::uint32_t HostOrder(int i) { return 0xC0A80100u + static_cast<std::uint32_t>(kFirstHost + i); }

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

constexpr const char* kAddressFile =
    "VoIP_FDB,,,,,,,,,,,ADDRESS,\r\n"
    "Phone#,IPaddress,Phone#,IPaddress,Phone#,IPaddress,Phone#,IPaddress,Phone#,IPaddress,,"
    "Name,Phone#\r\n"
    "4000,192.168.1.31,,,,,,,,,,Reception,4000\r\n"
    "4001,192.168.1.32,,,,,,,,,,Sales,4001\r\n"
    "4002,192.168.1.33,,,,,,,,,,Support,4002\r\n";

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The run through the tool: load, option logic, run, reports. Seconds, or -1 on failure.
double CliRun(const fs::path& dir) {
  fs::create_directories(dir);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(127);
    execl(TELVIRA_CLI, TELVIRA_CLI, "push", "--parts", "config,phonebook,fdb", "--address",
          "../addresses.csv", "../fleet.csv", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  const double seconds = Seconds(start);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "bench-push: telvira-cli push ended with status %d\n", status);
    return -1;
  }
  return seconds;
}

// The same exchanges, one blocking socket each: read the block, patch nothing, write it back.
double PlainRun() {
  std::vector<std::uint8_t> block(bench::PlainClient::kBlockSize);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kPhones; ++i) {
    bench::PlainClient reader, writer;
    if (!reader.Connect(HostOrder(i)) || !reader.ReadBlock(block.data()) ||
        (reader.Close(), !writer.Connect(HostOrder(i))) || !writer.WriteBlock(block.data())) {
      std::fprintf(stderr, "bench-push: plain client failed on %s\n", Address(i).c_str());
      return -1;
    }
  }
  return Seconds(start);
}

int RunInLab() {
  const TempDir work("telvira-bench-push");
  const fs::path& dir = work.path();
  if (dir.empty()) return 1;
  fs::create_directories(dir / "hkcu");
  setenv("TELVIRA_HKCU", (dir / "hkcu").c_str(), 1);
  std::ofstream(dir / "fleet.csv", std::ios::binary) << FleetFile();
  std::ofstream(dir / "addresses.csv", std::ios::binary) << kAddressFile;

  // Best of a few runs of each, interleaved, so a hiccup of the machine hurts neither side.
  double cli = 1e9, plain = 1e9;
  for (int run = 0; run < kRuns; ++run) {
    const double p = PlainRun();
    const double c = CliRun(dir / ("run" + std::to_string(run)));
    if (p < 0 || c < 0) return 1;
    plain = std::min(plain, p);
    cli = std::min(cli, c);
  }
  const double cliRate = kPhones / cli, plainRate = kPhones / plain;
  std::printf("bench-push: %d phones, config + phone book + FDB, best of %d\n", kPhones, kRuns);
  std::printf("  telvira-cli push   %8.3f s  %8.1f phones/s\n", cli, cliRate);
  std::printf("  plain client       %8.3f s  %8.1f phones/s\n", plain, plainRate);
  std::printf("  ratio (plain / telvira-cli): %.2f  (goal: at most 1.50)\n", plainRate / cliRate);
  return 0;
}

}  // namespace

int main() {
  return RunInLabPhones("bench-push", Address(0) + "-" + Address(kPhones - 1), RunInLab);
}

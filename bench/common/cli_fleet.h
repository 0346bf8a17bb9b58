// What the benchmarks of telvira-cli over a lab fleet share: the fleet's addresses and file,
// its work folder, and a timed run of telvira-cli. The benchmark's CMake target defines
// TELVIRA_CLI. Header-only, POSIX only.
#pragma once
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "config/item_table.h"

namespace bench {

constexpr int kFleetFirstHost = 31;  // phone 0 is 192.168.1.31

inline std::string FleetAddress(int i) {
  return "192.168.1." + std::to_string(kFleetFirstHost + i);
}
inline std::uint32_t FleetHostOrder(int i) {
  return 0xC0A80100u + static_cast<std::uint32_t>(kFleetFirstHost + i);
}

// A fleet too large for the lab's subnet: phone i is 10.40.<i / 250>.<i % 250 + 1>, which the
// lab reaches on-link.
inline std::uint32_t WideFleetHostOrder(int i) {
  return 0x0A280000u + (static_cast<std::uint32_t>(i / 250) << 8) +
         static_cast<std::uint32_t>(i % 250 + 1);
}
inline std::string DottedHostOrder(std::uint32_t a) {
  return std::to_string(a >> 24) + "." + std::to_string((a >> 16) & 255) + "." +
         std::to_string((a >> 8) & 255) + "." + std::to_string(a & 255);
}
inline std::string WideFleetAddress(int i) { return DottedHostOrder(WideFleetHostOrder(i)); }
// The wide fleet's addresses as the lab and phonesim take them: one range per 250 phones.
inline std::string WideFleetPhones(int phones) {
  std::string list;
  for (int first = 0; first < phones; first += 250) {
    const int last = std::min(phones, first + 250) - 1;
    if (!list.empty()) list += ",";
    list += WideFleetAddress(first) + "-" + WideFleetAddress(last);
  }
  return list;
}

// Phones 0 to phones - 1, each a row that passes every check, with the MAC address
// 00:1f:c6:<macGroup>:<i>; macGroup keeps the fleets of different benchmarks apart. address
// gives phone i's address (the lab fleet's by default).
inline std::string FleetFile(int phones, int macGroup, std::string (*address)(int) = FleetAddress) {
  std::string text = std::string(NumberLineText()) + "\r\n" + HeadingLineText() + "\r\n";
  for (int i = 0; i < phones; ++i) {
    char mac[32];
    std::snprintf(mac, sizeof mac, "00:1f:c6:%02x:%02x:%02x", macGroup, i >> 8, i & 255);
    text += std::string("-,-,") + mac + "," + address(i) + "," + std::to_string(4000 + i) + ",ext" +
            std::to_string(4000 + i) + ",pw" + std::to_string(i) +
            ",255.255.255.0,192.168.1.1,192.168.1.2,NULL,ENABLE,192.168.1.5,voip.office.lan,"
            "RFC2833,5060,5060,10000,184,Tone" +
            std::to_string(i % 13 + 1) + ",G.711U,20,8,DISABLE,ENABLE,192.168.1.9,61,NO,NO\r\n";
  }
  return text;
}

// The runs' settings go to dir/hkcu, never the user's; the fleet is written to dir/fleet.csv.
inline void SetUpWorkDir(const std::filesystem::path& dir, const std::string& fleet) {
  std::filesystem::create_directories(dir / "hkcu");
  setenv("TELVIRA_HKCU", (dir / "hkcu").c_str(), 1);
  std::ofstream(dir / "fleet.csv", std::ios::binary) << fleet;
}

inline double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// telvira-cli with args started in dir (created), its output thrown away. Its pid, or -1.
inline pid_t StartCli(const std::filesystem::path& dir, std::vector<std::string> args) {
  std::filesystem::create_directories(dir);
  std::vector<char*> argv = {const_cast<char*>(TELVIRA_CLI)};
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(127);
    execv(TELVIRA_CLI, argv.data());
    _exit(127);
  }
  return pid;
}

// Whether telvira-cli's wait status is expectedStatus; another is said on stderr as
// "<bench>: telvira-cli <args>... ended with status N".
inline bool EndedAsExpected(const char* bench, const std::vector<std::string>& args, int status,
                            int expectedStatus) {
  if (WIFEXITED(status) && WEXITSTATUS(status) == expectedStatus) return true;
  std::string line = std::string(bench) + ": telvira-cli";
  for (const std::string& arg : args) line += " " + arg;
  std::fprintf(stderr, "%s ended with status %d\n", line.c_str(), status);
  return false;
}

// What one run of telvira-cli cost.
struct CliRunCost {
  double seconds = -1;    // -1: it ended with another status than expected
  double cpuSeconds = 0;  // user + system, its own and its children's
  long peakRssKb = 0;     // its largest resident set
  int mostThreads = 0;    // the most threads it had at once (sampled every 5 ms)
};

// telvira-cli with args in dir (created), its output thrown away, and what it cost. A status
// other than expected is said on stderr as "<bench>: telvira-cli <args>...".
inline CliRunCost CostedCliRun(const char* bench, const std::filesystem::path& dir,
                               std::vector<std::string> args, int expectedStatus = 0) {
  CliRunCost cost;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = StartCli(dir, args);
  if (pid < 0) return cost;
  const std::string statusPath = "/proc/" + std::to_string(pid) + "/status";
  int status = 0;
  rusage usage{};
  for (;;) {
    const pid_t done = wait4(pid, &status, WNOHANG, &usage);
    if (done == pid) break;
    if (done < 0) return cost;
    std::ifstream proc(statusPath);
    for (std::string line; std::getline(proc, line);)
      if (line.rfind("Threads:", 0) == 0)
        cost.mostThreads = std::max(cost.mostThreads, std::atoi(line.c_str() + 8));
    usleep(5000);
  }
  const double seconds = Seconds(start);
  cost.cpuSeconds = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
                    usage.ru_stime.tv_usec / 1e6;
  cost.peakRssKb = usage.ru_maxrss;
  if (!EndedAsExpected(bench, args, status, expectedStatus)) return cost;
  cost.seconds = seconds;
  return cost;
}

// telvira-cli with args in dir (created), its output thrown away. Seconds, or -1 when it ended
// with another status than expected (said on stderr as "<bench>: telvira-cli <args>...").
inline double TimedCliRun(const char* bench, const std::filesystem::path& dir,
                          std::vector<std::string> args, int expectedStatus = 0) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = StartCli(dir, args);
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  const double seconds = Seconds(start);
  if (!EndedAsExpected(bench, args, status, expectedStatus)) return -1;
  return seconds;
}

}  // namespace bench

// What the benchmarks of telvira-cli over a lab fleet share: the fleet's addresses and file,
// its work folder, and a timed run of telvira-cli. The benchmark's CMake target defines
// TELVIRA_CLI. Header-only, POSIX only.
#pragma once
#include <sys/wait.h>
#include <unistd.h>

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

// Phones 0 to phones - 1, each a row that passes every check, with the MAC address
// 00:1f:c6:<macGroup>:<i>; macGroup keeps the fleets of different benchmarks apart.
inline std::string FleetFile(int phones, int macGroup) {
  std::string text = std::string(NumberLineText()) + "\r\n" + HeadingLineText() + "\r\n";
  for (int i = 0; i < phones; ++i) {
    char mac[32];
    std::snprintf(mac, sizeof mac, "00:1f:c6:%02x:%02x:%02x", macGroup, i >> 8, i & 255);
    text += std::string("-,-,") + mac + "," + FleetAddress(i) + "," + std::to_string(4000 + i) +
            ",ext" + std::to_string(4000 + i) + ",pw" + std::to_string(i) +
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

// telvira-cli with args in dir (created), its output thrown away. Seconds, or -1 when it ended
// with another status than expected (said on stderr as "<bench>: telvira-cli <args>...").
inline double TimedCliRun(const char* bench, const std::filesystem::path& dir,
                          std::vector<std::string> args, int expectedStatus = 0) {
  std::filesystem::create_directories(dir);
  std::vector<char*> argv = {const_cast<char*>(TELVIRA_CLI)};
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(127);
    execv(TELVIRA_CLI, argv.data());
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  const double seconds = Seconds(start);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != expectedStatus) {
    std::string line = std::string(bench) + ": telvira-cli";
    for (const std::string& arg : args) line += " " + arg;
    std::fprintf(stderr, "%s ended with status %d\n", line.c_str(), status);
    return -1;
  }
  return seconds;
}

}  // namespace bench

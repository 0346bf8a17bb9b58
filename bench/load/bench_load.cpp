// bench-load: how long `telvira-cli check` takes on a fleet of 1,000,000 phones (some repeated
// addresses, some bad values, some rejected lines), update log included, and its peak memory,
// against `wc -l` on the same file in the same run. Goal: at most 25 x `wc -l` and under
// 450 MB.
#include <fcntl.h>
#include <sys/resource.h>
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

#include "common/goal.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPhones = 1000000;
constexpr int kRuns = 3;
constexpr double kGoalRatio = 25;
constexpr double kGoalPeakMb = 450;

const char* kNumberLine =
    "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29";
const char* kHeadingLine =
    "Update result,Update time,MAC address,IP address,Phone#,Digest Authentication ID,"
    "Digest Authentication Password,Subnet mask,Default gateway,Primary DNS server IP,"
    "Secondary DNS server IP,Use SIP server,SIP server IP address,SIP domain name,DTMF Relay,"
    "SIP Dest Port#,SIP Listen Port#,RTP Port#,RTP TOS,Ring Tone,Codec,Handset volume,"
    "Speaker volume,VAD,AEC,NTP server address,Time zone,Use FDB,Update firmware";

std::string Address(int i) {
  return "10." + std::to_string((i >> 16) & 255) + "." + std::to_string((i >> 8) & 255) + "." +
         std::to_string(i & 255);
}

// Every 1000th phone repeats an earlier address, every 997th has a bad codec, every 1499th a
// MAC address that is too long (the line is rejected).
void WriteFleet(const fs::path& path) {
  std::string text = std::string(kNumberLine) + "\r\n" + kHeadingLine + "\r\n";
  char mac[32];
  for (int i = 1; i <= kPhones; ++i) {
    std::snprintf(mac, sizeof mac, "00:1f:c6:%02x:%02x:%02x", (i >> 16) & 255, (i >> 8) & 255,
                  i & 255);
    std::string row = "-,-,";
    row += mac;
    if (i % 1499 == 0) row += "0";
    row += "," + Address(i % 1000 == 0 ? i - 500 : i) + "," + std::to_string(100000 + i) + ",user" +
           std::to_string(i) + ",Secr3t" + std::to_string(i * 7) +
           ",255.0.0.0,10.0.0.1,10.0.0.2,NULL,ENABLE,sip.example.lan,example.lan,RFC2833,5060,"
           "5060,10000,184,Tone" +
           std::to_string(1 + i % 13) + (i % 997 == 0 ? ",G.729" : ",G.711U") +
           ",20,8,DISABLE,ENABLE,10.0.0.3," + std::to_string(1 + i % 74) + ",NO,NO\r\n";
    text += row;
  }
  std::ofstream(path, std::ios::binary) << text;
}

struct Sample {
  double seconds;
  long peakKb;
  int status;
};

// Runs argv in dir with stdout and stderr going to /dev/null; wall time and peak memory.
Sample Measure(const fs::path& dir, std::vector<std::string> args) {
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(120);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return {seconds, usage.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

Sample Best(const fs::path& dir, const std::vector<std::string>& args) {
  std::vector<Sample> samples;
  for (int i = 0; i < kRuns; ++i) samples.push_back(Measure(dir, args));
  return *std::min_element(samples.begin(), samples.end(),
                           [](const Sample& a, const Sample& b) { return a.seconds < b.seconds; });
}

}  // namespace

int main() {
  const TempDir work("bench-load");
  if (work.path().empty()) {
    std::perror("bench-load: temp folder");
    return kBenchFailed;
  }
  const fs::path& dir = work.path();
  setenv("TELVIRA_HKCU", (dir / "hive").c_str(), 1);
  const fs::path fleet = dir / "fleet.csv";
  WriteFleet(fleet);

  Sample check = Best(dir, {TELVIRA_CLI, "check", fleet.string()});
  Sample wc = Best(dir, {"wc", "-l", fleet.string()});
  std::error_code ec;
  const auto bytes = fs::file_size(fleet, ec);

  std::printf("fleet: %d phones, %.1f MB\n", kPhones, static_cast<double>(bytes) / 1e6);
  std::printf("telvira-cli check: %.3f s, peak %.1f MB (exit %d)\n", check.seconds,
              static_cast<double>(check.peakKb) / 1024.0, check.status);
  std::printf("wc -l:             %.3f s, peak %.1f MB\n", wc.seconds,
              static_cast<double>(wc.peakKb) / 1024.0);
  std::printf("ratio check / wc -l: %.1f\n", check.seconds / wc.seconds);
  // The check must have run to its end: rejected lines and failed checks give status 1.
  if (check.status != 1) {
    std::fprintf(stderr, "bench-load: telvira-cli check ended with status %d, not 1\n",
                 check.status);
    return kBenchFailed;
  }
  BenchGoals goals;
  goals.AtMost("telvira-cli check / wc -l", check.seconds / wc.seconds, kGoalRatio, "x");
  goals.AtMost("telvira-cli check peak memory", static_cast<double>(check.peakKb) / 1024.0,
               kGoalPeakMb, "MB");
  return goals.ExitStatus();
}

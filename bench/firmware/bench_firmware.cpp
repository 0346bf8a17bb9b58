// bench-firmware: a firmware run of a 1 MiB image over 100 healthy simulated phones through
// `telvira-cli firmware --loaders 20`, against the ideal schedule measured in the same run:
// the run's fixed part once (a run of the same tool over 20 rows it skips: load, dispatch,
// results table, report) plus ceil(100 / 20) times what one wave adds to it (a run over 20 other
// phones with 20 loaders: loader starts, 20 transfers at once, the loaders' reboot probes).
// Goal: at most 1.15 times the ideal, which is what the run's own scheduling may add: how fast a
// loader is replaced, how starts are spaced.
//
// The wave and not one phone alone: a phone that refuses the probe at once is no longer a wait
// but 8,192 round trips, and every lab phone is served by the one thread of one phonesim, which
// spends about 26 us of its CPU on each acknowledgement. Twenty transfers at once keep that
// thread busy for twenty times as long as one does, so one phone alone times ceil(100 / 20)
// is a schedule no tool could keep in this lab. One phone alone is printed beside it.
// The phones live in the lab, so it needs root; it re-runs itself inside lab/with-lab.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/goal.h"
#include "common/lab_main.h"
#include "config/item_table.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPhones = 100;
constexpr int kLoaders = 20;
// 192.168.1.31 - .130 the fleet, .131 the phone alone, .132 - .151 the wave
constexpr int kFirstHost = 31;
constexpr std::size_t kImageSize = 1 << 20;

std::string Address(int i) { return "192.168.1." + std::to_string(kFirstHost + i); }

std::string FleetFile(int first, int count, const char* updateFirmware = "YES") {
  std::string text = std::string(NumberLineText()) + "\r\n" + HeadingLineText() + "\r\n";
  for (int i = first; i < first + count; ++i) {
    char mac[32];
    std::snprintf(mac, sizeof mac, "00:1f:c6:01:%02x:%02x", i >> 8, i & 255);
    text += std::string("-,-,") + mac + "," + Address(i) + "," + std::to_string(4000 + i) + ",ext" +
            std::to_string(4000 + i) + ",pw" + std::to_string(i) +
            ",255.255.255.0,192.168.1.1,192.168.1.2,NULL,ENABLE,192.168.1.5,voip.office.lan,"
            "RFC2833,5060,5060,10000,184,Tone1,G.711U,20,8,DISABLE,ENABLE,192.168.1.9,61,NO," +
            updateFirmware + "\r\n";
  }
  return text;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// telvira-cli firmware over the file with kLoaders loaders. Seconds, or -1 on failure.
double CliRun(const fs::path& dir, const std::string& file) {
  fs::create_directories(dir);
  const std::string loaders = std::to_string(kLoaders);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(127);
    execl(TELVIRA_CLI, TELVIRA_CLI, "firmware", "--image", "../image.bin", "--loaders",
          loaders.c_str(), file.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  const double seconds = Seconds(start);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "bench-firmware: telvira-cli firmware ended with status %d\n", status);
    return -1;
  }
  return seconds;
}

int RunInLab() {
  const TempDir work("telvira-bench-firmware");
  const fs::path& dir = work.path();
  if (dir.empty()) return kBenchFailed;
  fs::create_directories(dir / "hkcu");
  setenv("TELVIRA_HKCU", (dir / "hkcu").c_str(), 1);
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  std::ofstream(dir / "fleet.csv", std::ios::binary) << FleetFile(0, kPhones);
  std::ofstream(dir / "alone.csv", std::ios::binary) << FleetFile(kPhones, 1);
  std::ofstream(dir / "wave.csv", std::ios::binary) << FleetFile(kPhones + 1, kLoaders);
  std::ofstream(dir / "skipped.csv", std::ios::binary) << FleetFile(kPhones + 1, kLoaders, "NO");
  std::string image(kImageSize, '\0');
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>(i * 31 + 7);
  std::ofstream(dir / "image.bin", std::ios::binary) << image;

  // A phone reboots after its image, so each phone takes one image in this run.
  const double fixed = CliRun(dir / "skipped", "../skipped.csv");
  const double alone = CliRun(dir / "alone", "../alone.csv");
  const double wave = CliRun(dir / "wave", "../wave.csv");
  const double fleet = CliRun(dir / "fleet", "../fleet.csv");
  if (fixed < 0 || alone < 0 || wave < 0 || fleet < 0) return kBenchFailed;
  const int waves = (kPhones + kLoaders - 1) / kLoaders;
  const double ideal = fixed + waves * (wave - fixed);
  std::printf("bench-firmware: %d phones, %zu-byte image, %d loaders\n", kPhones, kImageSize,
              kLoaders);
  std::printf("  one phone alone           %8.3f s (%d x: %.3f s, ratio %.2f)\n", alone, waves,
              waves * alone, fleet / (waves * alone));
  std::printf("  fixed part (%d rows skipped) %6.3f s\n", kLoaders, fixed);
  std::printf("  one wave (%d phones)      %8.3f s\n", kLoaders, wave);
  std::printf("  ideal (fixed + %d x (wave - fixed)) %.3f s\n", waves, ideal);
  std::printf("  telvira-cli firmware      %8.3f s\n", fleet);
  BenchGoals goals;
  goals.AtMost("ratio (run / ideal)", fleet / ideal, 1.15);
  return goals.ExitStatus();
}

}  // namespace

int main() {
  return RunInLabPhones("bench-firmware", Address(0) + "-" + Address(kPhones + kLoaders), RunInLab);
}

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
#include "common/load_fleet.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPhones = 1000000;
constexpr int kRuns = 3;
constexpr double kGoalRatio = 25;
constexpr double kGoalPeakMb = 450;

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
  bench::WriteLoadFleet(fleet, kPhones);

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

// bench-diff: `telvira-cli diff` over 200 healthy simulated phones (file load, one read link per
// phone, the compare, the diff report) against `telvira-cli push` of the same file to the same
// phones (two links per phone, the backup, log and results table), interleaved in one run.
// Prints both times and their ratio. Goal: the diff takes at most 0.6 times the push (it reads
// and does not write). The phones live in the lab, so it needs root; it re-runs itself inside
// lab/with-lab.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/cli_fleet.h"
#include "common/goal.h"
#include "common/lab_main.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPhones = 200;
constexpr int kRuns = 5;

using bench::FleetAddress;

// telvira-cli <command> ../fleet.csv in dir. Seconds, or -1 when it ended with another status
// than expected.
double CliRun(const char* command, const fs::path& dir, int expectedStatus) {
  return bench::TimedCliRun("bench-diff", dir, {command, "../fleet.csv"}, expectedStatus);
}

int RunInLab() {
  const TempDir work("telvira-bench-diff");
  const fs::path& dir = work.path();
  if (dir.empty()) return kBenchFailed;
  bench::SetUpWorkDir(dir, bench::FleetFile(kPhones, 0));

  // Best of a few runs of each, interleaved, so a hiccup of the machine hurts neither side.
  // After the first push every phone is in line with the file: the diffs find nothing (0).
  double push = 1e9, diff = 1e9;
  for (int run = 0; run < kRuns; ++run) {
    const double p = CliRun("push", dir / ("push" + std::to_string(run)), 0);
    const double d = CliRun("diff", dir / ("diff" + std::to_string(run)), 0);
    if (p < 0 || d < 0) return kBenchFailed;
    push = std::min(push, p);
    diff = std::min(diff, d);
  }
  std::printf("bench-diff: %d phones, config part, best of %d\n", kPhones, kRuns);
  std::printf("  telvira-cli push   %8.3f s  %8.1f phones/s\n", push, kPhones / push);
  std::printf("  telvira-cli diff   %8.3f s  %8.1f phones/s\n", diff, kPhones / diff);
  BenchGoals goals;
  goals.AtMost("ratio (diff / push)", diff / push, 0.60);
  return goals.ExitStatus();
}

}  // namespace

int main() {
  return RunInLabPhones("bench-diff", FleetAddress(0) + "-" + FleetAddress(kPhones - 1), RunInLab);
}

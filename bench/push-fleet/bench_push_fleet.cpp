// bench-push-fleet and bench-push-10k: telvira-cli push over a large lab fleet with many phones
// at once.
//
// bench-push-fleet: 2,000 phones that answer each exchange after 5 ms, 100 at once, against the
// ideal schedule ceil(2000 / 100) x one phone's exchange alone (plain client, same run). Goal:
// at most 1.15 x the ideal. It also prints what the push cost against plain blocking clients
// doing the same exchanges, 100 at once, in the same run: CPU time (goal: at most 2 x) and the
// most threads the run had (goal: at most 100 + 6).
//
// bench-push-10k: 10,000 phones answering at once, 100 at once; afterwards telvira-cli diff
// must find every phone in line with the file (every block right). Prints the time, the peak
// memory and the most threads.
//
// The phones live in the lab, so it needs root; it re-runs itself inside lab/with-lab.
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/cli_fleet.h"
#include "common/goal.h"
#include "common/lab_main.h"
#include "common/plain_client.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

constexpr int kAtOnce = 100;
#ifdef BENCH_PUSH_10K
constexpr int kPhones = 10000;
constexpr int kAnswerMs = 0;
constexpr const char* kName = "bench-push-10k";
#else
constexpr int kPhones = 2000;
constexpr int kAnswerMs = 5;
constexpr const char* kName = "bench-push-fleet";
#endif
constexpr double kTimeGoal = 1.15;
constexpr double kCpuGoal = 2.0;
constexpr int kThreadGoal = kAtOnce + 6;

using bench::Seconds;

double CpuSecondsOfThisProcess() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
         usage.ru_stime.tv_usec / 1e6;
}

// Every phone's exchange with plain clients, atOnce at a time. The CPU seconds they took, or -1;
// *seconds: how long they took.
[[maybe_unused]] double PlainFleetCpu(int atOnce, double* seconds) {
  std::atomic<int> next{0}, failed{0};
  const double cpuBefore = CpuSecondsOfThisProcess();
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> clients;
  for (int t = 0; t < atOnce; ++t)
    clients.emplace_back([&] {
      for (int i = next++; i < kPhones; i = next++)
        if (!bench::PlainExchange(bench::WideFleetHostOrder(i))) ++failed;
    });
  for (std::thread& client : clients) client.join();
  *seconds = Seconds(start);
  return failed == 0 ? CpuSecondsOfThisProcess() - cpuBefore : -1;
}

int RunInLab() {
  const TempDir work(kName);
  const fs::path& dir = work.path();
  if (dir.empty()) return kBenchFailed;
  bench::SetUpWorkDir(dir, bench::FleetFile(kPhones, 7, bench::WideFleetAddress));

  const double alone = bench::OnePlainExchangeAlone(bench::WideFleetHostOrder);
  const bench::CliRunCost push = bench::CostedCliRun(
      kName, dir / "push",
      {"push", "--parallel", std::to_string(kAtOnce), "--force", "../fleet.csv"});
  if (alone < 0 || push.seconds < 0) {
    std::fprintf(stderr, "%s: a measurement failed\n", kName);
    return kBenchFailed;
  }
  std::printf("%s: %d phones answering after %d ms, %d at once, config part\n", kName, kPhones,
              kAnswerMs, kAtOnce);
  std::printf(
      "  telvira-cli push: %.2f s, %.2f CPU-s, peak memory %.1f MB, at most %d threads "
      "(goal: at most %d)\n",
      push.seconds, push.cpuSeconds, push.peakRssKb / 1024.0, push.mostThreads, kThreadGoal);
  BenchGoals goals;
  goals.AtMost("threads of the run", push.mostThreads, kThreadGoal);
#ifdef BENCH_PUSH_10K
  // Every block right: a diff of the same file reads every phone and finds nothing to change.
  const bench::CliRunCost diff = bench::CostedCliRun(
      kName, dir / "diff", {"diff", "--parallel", std::to_string(kAtOnce), "../fleet.csv"});
  std::printf("  telvira-cli diff afterwards: %s (%.2f s)\n",
              diff.seconds < 0 ? "some phone differs or could not be read" : "every phone in line",
              diff.seconds);
  goals.AtLeast("phones in line after the push (diff ran clean: 1)", diff.seconds >= 0 ? 1 : 0, 1);
  (void)alone;
#else
  double plainSeconds = 0;
  const double plainCpu = PlainFleetCpu(kAtOnce, &plainSeconds);
  if (plainCpu <= 0) {
    std::fprintf(stderr, "%s: the plain clients failed\n", kName);
    return kBenchFailed;
  }
  const int rounds = (kPhones + kAtOnce - 1) / kAtOnce;
  const double ideal = rounds * alone;
  std::printf("  one phone alone (plain client): %.3f s; ideal %d x that: %.2f s\n", alone, rounds,
              ideal);
  std::printf("  ratio push / ideal: %.2f (goal: at most %.2f)\n", push.seconds / ideal, kTimeGoal);
  std::printf("  plain clients, the same exchanges %d at once: %.2f s, %.2f CPU-s\n", kAtOnce,
              plainSeconds, plainCpu);
  std::printf("  ratio push CPU / plain CPU: %.2f (goal: at most %.2f)\n",
              push.cpuSeconds / plainCpu, kCpuGoal);
  goals.AtMost("ratio push / ideal", push.seconds / ideal, kTimeGoal);
  goals.AtMost("ratio push CPU / plain CPU", push.cpuSeconds / plainCpu, kCpuGoal);
#endif
  return goals.ExitStatus();
}

}  // namespace

int main() {
  const std::string phones = bench::WideFleetPhones(kPhones);
  std::vector<std::string> options;
  if (kAnswerMs > 0) {
    for (int first = 0; first < kPhones; first += 250) {
      const int last = std::min(kPhones, first + 250) - 1;
      options.push_back("--fault");
      options.push_back(bench::WideFleetAddress(first) + "-" + bench::WideFleetAddress(last) +
                        "=slow:" + std::to_string(kAnswerMs));
    }
  }
  return RunInLabPhones(kName, phones, RunInLab, options);
}

// bench-push-parallel: a setting run of the config part over 200 simulated phones that answer
// each exchange after 5 ms (as a real phone on a LAN does), through `telvira-cli push` with one
// phone after another and with 20 at once, against the ideal schedule: ceil(200 / 20) times one
// phone's exchange alone, measured with the plain client in the same run. Goal: 20 at once
// within 1.2 times the ideal. It also has 200 plain clients update all 200 phones at once, to
// show that phonesim itself serves that many without becoming the bottleneck.
// The phones live in the lab, so it needs root; it re-runs itself inside lab/with-lab.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

constexpr int kPhones = 200;
constexpr int kAtOnce = 20;
constexpr int kAnswerMs = 5;

using bench::FleetAddress;
using bench::FleetHostOrder;
using bench::Seconds;

// telvira-cli push over the whole fleet with `atOnce` phones at once. Seconds, or -1.
double CliRun(const fs::path& dir, int atOnce) {
  return bench::TimedCliRun("bench-push-parallel", dir,
                            {"push", "--parallel", std::to_string(atOnce), "../fleet.csv"});
}

// Every phone's exchange at the same time, one thread each. Seconds, or -1.
double AllPhonesAtOnce() {
  std::atomic<int> failed{0};
  std::vector<std::thread> clients;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kPhones; ++i)
    clients.emplace_back([i, &failed] {
      if (!bench::PlainExchange(FleetHostOrder(i))) ++failed;
    });
  for (std::thread& client : clients) client.join();
  return failed == 0 ? Seconds(start) : -1;
}

int RunInLab() {
  const TempDir work("telvira-bench-push-parallel");
  const fs::path& dir = work.path();
  if (dir.empty()) return kBenchFailed;
  bench::SetUpWorkDir(dir, bench::FleetFile(kPhones, 1));

  const double alone = bench::OnePlainExchangeAlone(FleetHostOrder);
  const double allAtOnce = AllPhonesAtOnce();
  double parallel = 1e9;
  for (int run = 0; run < 2; ++run) {
    const double t = CliRun(dir / ("parallel" + std::to_string(run)), kAtOnce);
    if (t < 0) return kBenchFailed;
    parallel = std::min(parallel, t);
  }
  const double serial = CliRun(dir / "serial", 1);
  if (alone < 0 || allAtOnce < 0 || serial < 0) {
    std::fprintf(stderr, "bench-push-parallel: a measurement failed\n");
    return kBenchFailed;
  }
  const int rounds = (kPhones + kAtOnce - 1) / kAtOnce;
  const double ideal = rounds * alone;
  std::printf("bench-push-parallel: %d phones answering after %d ms, config part\n", kPhones,
              kAnswerMs);
  std::printf("  one phone alone (plain client)        %8.3f s\n", alone);
  std::printf("  ideal for %2d at once (%d x one phone) %8.3f s\n", kAtOnce, rounds, ideal);
  std::printf("  telvira-cli push --parallel %-2d        %8.3f s  (best of 2)\n", kAtOnce,
              parallel);
  std::printf("  telvira-cli push --parallel 1         %8.3f s\n", serial);
  std::printf("  all %d phones at once (plain clients) %8.3f s  (phonesim's own ceiling)\n",
              kPhones, allAtOnce);
  // The same against the tool's own time per phone, its link threads' hops included.
  const double ownIdeal = rounds * serial / kPhones;
  std::printf("  ratio (--parallel %d / %d x telvira-cli's own time per phone %.3f s): %.2f\n",
              kAtOnce, rounds, serial / kPhones, parallel / ownIdeal);
  std::printf("  speed-up (--parallel 1 / --parallel %d): %.1f\n", kAtOnce, serial / parallel);
  BenchGoals goals;
  goals.AtMost("ratio (--parallel " + std::to_string(kAtOnce) + " / ideal)", parallel / ideal,
               1.20);
  return goals.ExitStatus();
}

}  // namespace

int main() {
  const std::string phones = FleetAddress(0) + "-" + FleetAddress(kPhones - 1);
  return RunInLabPhones("bench-push-parallel", phones, RunInLab,
                        {"--fault", phones + "=slow:" + std::to_string(kAnswerMs)});
}

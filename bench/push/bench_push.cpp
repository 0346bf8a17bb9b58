// bench-push: a setting run of all three parts over 200 healthy simulated phones through
// `telvira-cli push` (file load, two links per phone, log, results table), against the plain
// client doing the same read and write exchanges over the same phones in the same run.
// Prints phones per second for both and their ratio. Goal: within 1.5 times the plain client.
// The phones live in the lab, so it needs root; it re-runs itself inside lab/with-lab.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/cli_fleet.h"
#include "common/goal.h"
#include "common/lab_main.h"
#include "common/plain_client.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPhones = 200;
constexpr int kRuns = 5;

constexpr const char* kAddressFile =
    "VoIP_FDB,,,,,,,,,,,ADDRESS,\r\n"
    "Phone#,IPaddress,Phone#,IPaddress,Phone#,IPaddress,Phone#,IPaddress,Phone#,IPaddress,,"
    "Name,Phone#\r\n"
    "4000,192.168.1.31,,,,,,,,,,Reception,4000\r\n"
    "4001,192.168.1.32,,,,,,,,,,Sales,4001\r\n"
    "4002,192.168.1.33,,,,,,,,,,Support,4002\r\n";

using bench::FleetAddress;
using bench::FleetHostOrder;
using bench::Seconds;

// The run through the tool: load, option logic, run, reports. Seconds, or -1 on failure.
double CliRun(const fs::path& dir) {
  return bench::TimedCliRun(
      "bench-push", dir,
      {"push", "--parts", "config,phonebook,fdb", "--address", "../addresses.csv", "../fleet.csv"});
}

// The same exchanges, one blocking socket each: read the block, patch nothing, write it back.
double PlainRun() {
  std::vector<std::uint8_t> block(bench::PlainClient::kBlockSize);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kPhones; ++i) {
    bench::PlainClient reader, writer;
    if (!reader.Connect(FleetHostOrder(i)) || !reader.ReadBlock(block.data()) ||
        (reader.Close(), !writer.Connect(FleetHostOrder(i))) || !writer.WriteBlock(block.data())) {
      std::fprintf(stderr, "bench-push: plain client failed on %s\n", FleetAddress(i).c_str());
      return -1;
    }
  }
  return Seconds(start);
}

int RunInLab() {
  const TempDir work("telvira-bench-push");
  const fs::path& dir = work.path();
  if (dir.empty()) return kBenchFailed;
  bench::SetUpWorkDir(dir, bench::FleetFile(kPhones, 0));
  std::ofstream(dir / "addresses.csv", std::ios::binary) << kAddressFile;

  // Best of a few runs of each, interleaved, so a hiccup of the machine hurts neither side.
  double cli = 1e9, plain = 1e9;
  for (int run = 0; run < kRuns; ++run) {
    const double p = PlainRun();
    const double c = CliRun(dir / ("run" + std::to_string(run)));
    if (p < 0 || c < 0) return kBenchFailed;
    plain = std::min(plain, p);
    cli = std::min(cli, c);
  }
  const double cliRate = kPhones / cli, plainRate = kPhones / plain;
  std::printf("bench-push: %d phones, config + phone book + FDB, best of %d\n", kPhones, kRuns);
  std::printf("  telvira-cli push   %8.3f s  %8.1f phones/s\n", cli, cliRate);
  std::printf("  plain client       %8.3f s  %8.1f phones/s\n", plain, plainRate);
  BenchGoals goals;
  goals.AtMost("ratio (plain / telvira-cli)", plainRate / cliRate, 1.50);
  return goals.ExitStatus();
}

}  // namespace

int main() {
  return RunInLabPhones("bench-push", FleetAddress(0) + "-" + FleetAddress(kPhones - 1), RunInLab);
}

// bench-discover: 1,000 simulated phones answer one discovery probe at once. The discovery
// object (listener socket, its I/O thread, the hand-over to the discovery thread, decoding and
// the one-row-per-address rule) must list all of them, each once; its time from the probe to
// the last row is set against a plain loop that sends the same probe and receives the replies
// on one blocking socket, in the same run. Goal: 0 lost, within 1.5 times the plain loop.
// The phones live in the lab, so it needs root; it re-runs itself inside lab/with-lab.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "common/goal.h"
#include "common/lab_main.h"
#include "discovery/phone_discovery.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kPhones = 1000;
// 1,000 addresses; the first ones in the lab's subnet, the rest reached on-link.
constexpr const char* kPhoneRange =
    "192.168.1.101-192.168.1.254,192.168.2.1-192.168.2.254,192.168.3.1-192.168.3.254,"
    "192.168.4.1-192.168.4.254,192.168.5.1-192.168.5.84";
constexpr const char* kToolAddress = "192.168.1.10";
constexpr int kRuns = 5;
constexpr int kWaitMs = 5000;
constexpr int kReceiveBuffer = 4 << 20;  // as the listener asks for

double Since(Clock::time_point start, Clock::time_point end) {
  return std::chrono::duration<double>(end - start).count();
}

struct Outcome {
  double seconds = -1;  // probe to last reply
  int listed = 0;       // distinct phones
  int duplicates = 0;
};

// The baseline: one socket on port 1030, the probe sent from another, recvfrom until every phone
// has answered.
Outcome PlainRun() {
  Outcome outcome;
  const in_addr_t tool = inet_addr(kToolAddress);
  const int rx = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  const int tx = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  const int one = 1;
  setsockopt(rx, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  setsockopt(rx, SOL_SOCKET, SO_RCVBUF, &kReceiveBuffer, sizeof kReceiveBuffer);
  timeval tv{0, 200000};
  setsockopt(rx, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  sockaddr_in bound{};
  bound.sin_family = AF_INET;
  bound.sin_port = htons(kReplyPort);
  bound.sin_addr.s_addr = tool;
  in_addr from{};
  from.s_addr = tool;
  if (bind(rx, reinterpret_cast<sockaddr*>(&bound), sizeof bound) != 0 ||
      setsockopt(tx, IPPROTO_IP, IP_MULTICAST_IF, &from, sizeof from) != 0) {
    std::perror("bench-discover: plain loop");
    close(rx);
    close(tx);
    return outcome;
  }
  sockaddr_in group{};
  group.sin_family = AF_INET;
  group.sin_port = htons(kProbePort);
  group.sin_addr.s_addr = htonl(kDiscoveryGroup);

  std::set<std::uint32_t> seen;
  const Clock::time_point start = Clock::now();
  Clock::time_point last = start;
  sendto(tx, kDiscoveryProbe.data(), kDiscoveryProbe.size(), 0, reinterpret_cast<sockaddr*>(&group),
         sizeof group);
  char buffer[kReplyReceiveSize];
  while (static_cast<int>(seen.size()) < kPhones &&
         Clock::now() - start < std::chrono::milliseconds(kWaitMs)) {
    sockaddr_in sender{};
    socklen_t len = sizeof sender;
    const ssize_t n =
        recvfrom(rx, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&sender), &len);
    if (n < static_cast<ssize_t>(kReplyMinSize)) continue;
    std::uint32_t carried = 0;
    std::memcpy(&carried, buffer, 4);
    if (seen.insert(carried).second)
      last = Clock::now();
    else
      ++outcome.duplicates;
  }
  outcome.seconds = Since(start, last);
  outcome.listed = static_cast<int>(seen.size());
  close(rx);
  close(tx);
  return outcome;
}

// The tool: the discovery object from the probe to its last listed row.
Outcome ToolRun() {
  Outcome outcome;
  PhoneDiscovery discovery;
  if (!discovery.Start(inet_addr(kToolAddress))) return outcome;
  Clock::time_point last{};
  int listed = 0;
  const Clock::time_point until = Clock::now() + std::chrono::milliseconds(kWaitMs);
  while (listed < kPhones && Clock::now() < until) {
    discovery.WaitForEvent(100);
    for (const DiscoveryEvent& event : discovery.TakeEvents()) {
      if (event.kind != DiscoveryEvent::Kind::kPhoneListed) continue;
      ++listed;
      last = event.at;
    }
  }
  const Clock::time_point probe = discovery.ProbeSentAt();
  discovery.Stop();
  const auto rows = discovery.Rows();
  std::set<std::string> distinct;
  for (const PhoneRow& row : rows) distinct.insert(row.ipAddress);
  outcome.listed = static_cast<int>(distinct.size());
  outcome.duplicates = static_cast<int>(rows.size() - distinct.size());
  outcome.seconds = listed > 0 ? Since(probe, last) : -1;
  return outcome;
}

int RunInLab() {
  const TempDir work("telvira-bench-discover");
  if (work.path().empty()) return kBenchFailed;
  fs::create_directories(work.path() / "hkcu");
  setenv("TELVIRA_HKCU", (work.path() / "hkcu").c_str(), 1);

  // Best of a few runs of each, interleaved, so a hiccup of the machine hurts neither side; the
  // fewest listed of any run counts for the losses.
  double plain = 1e9, tool = 1e9;
  int plainLeast = kPhones, toolLeast = kPhones, toolDuplicates = 0;
  for (int run = 0; run < kRuns; ++run) {
    const Outcome p = PlainRun();
    const Outcome t = ToolRun();
    if (p.seconds < 0 || t.seconds < 0) {
      std::fprintf(stderr, "bench-discover: run %d found no phone\n", run);
      return kBenchFailed;
    }
    plain = std::min(plain, p.seconds);
    tool = std::min(tool, t.seconds);
    plainLeast = std::min(plainLeast, p.listed);
    toolLeast = std::min(toolLeast, t.listed);
    toolDuplicates = std::max(toolDuplicates, t.duplicates);
  }
  std::printf("bench-discover: %d phones answer one probe, best of %d\n", kPhones, kRuns);
  std::printf("  discovery list   %8.2f ms  listed %d (lost %d, rows twice %d)\n", tool * 1e3,
              toolLeast, kPhones - toolLeast, toolDuplicates);
  std::printf("  plain loop       %8.2f ms  received %d (lost %d)\n", plain * 1e3, plainLeast,
              kPhones - plainLeast);
  BenchGoals goals;
  goals.AtMost("ratio (discovery / plain)", tool / plain, 1.50);
  goals.AtMost("replies lost", kPhones - toolLeast, 0);
  goals.AtMost("rows listed twice", toolDuplicates, 0);
  return goals.ExitStatus();
}

}  // namespace

int main() { return RunInLabPhones("bench-discover", kPhoneRange, RunInLab); }

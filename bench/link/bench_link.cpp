// bench-link: the cost of the link. One cycle reads a phone's whole block (64 "sh" requests with
// capture on, one connection) and writes it back (64 chunks and the commit, a second connection);
// it runs through CRj45Thread and through a plain blocking client against the same phonesim
// phone, in alternating rounds, and prints both times, their ratio and the added cost per
// exchange.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/goal.h"
#include "common/plain_client.h"
#include "link/link_config.h"
#include "link/rj45_thread.h"
#include "link/winsock_init.h"
#include "platform/registry.h"
#include "support/loopback_addresses.h"
#include "support/phonesim_runner.h"
#include "support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kCycles = 300;
constexpr int kExchangesPerCycle = 64 + 64 + 1;
constexpr double kGoal = 1.2;

const std::uint8_t kReadRequest[] = {'s', 'h'};

// The link as the phone exchange drives it: the connection, then one batch of requests.
bool LinkExchange(const LinkPeer& peer, LinkEvents& events, std::vector<LinkRequest> requests,
                  std::uint8_t* capture) {
  CRj45Thread* link = CRj45Thread::Start(peer, events);
  if (!link) return false;
  const std::size_t count = requests.size();
  bool ok = events.reply.Wait(2000) && events.connectError == ConnectError::kNone;
  if (ok) {
    if (capture) link->Capture(capture, 8192);
    link->SendEach(std::move(requests), 10000);
    events.batchDone.Wait();
    ok = events.answered == count;
    if (capture) link->StopCapture();
  }
  link->Hangup();
  events.closed.Wait();
  return ok;
}

bool LinkCycle(const LinkPeer& peer, std::vector<std::uint8_t>& block) {
  LinkEvents events;
  std::vector<LinkRequest> reads(64, {kReadRequest, sizeof kReadRequest});
  if (!LinkExchange(peer, events, std::move(reads), block.data())) return false;
  static const std::uint8_t kCommit = 0x80;
  std::vector<LinkRequest> writes;
  for (int k = 0; k < 64; ++k) writes.push_back({block.data() + 128 * k, 128});
  writes.push_back({&kCommit, 1});
  return LinkExchange(peer, events, std::move(writes), nullptr);
}

bool PlainCycle(std::uint32_t phone, std::vector<std::uint8_t>& block) {
  bench::PlainClient client;
  if (!client.Connect(phone) || !client.ReadBlock(block.data())) return false;
  client.Close();
  return client.Connect(phone) && client.WriteBlock(block.data());
}

template <typename F>
double MicrosOf(F cycle) {
  const auto start = Clock::now();
  if (!cycle()) return -1;
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  // A loopback address of this run's own, so that parallel runs do not meet.
  const std::uint32_t phone = LoopbackAddress(1);
  PhonesimOptions options;
  options.exe = PHONESIM_EXE;
  options.phones = DottedAddress(phone);
  PhonesimRunner sim(options);
  if (!sim.Ready()) {
    std::fprintf(stderr, "bench-link: phonesim did not start\n");
    return kBenchFailed;
  }
  TempDir hkcu("telvira-bench-link");
  if (hkcu.path().empty()) return kBenchFailed;
  setenv("TELVIRA_HKCU", hkcu.path().c_str(), 1);
  const LinkPeer peer{phone, kPhonePort};
  if (!WinSock2Init()) return kBenchFailed;

  std::vector<std::uint8_t> block(8192, 0);
  for (int i = 0; i < 5; ++i) {  // warm up both paths and phonesim's stored block
    if (!LinkCycle(peer, block) || !PlainCycle(phone, block)) {
      std::fprintf(stderr, "bench-link: a warm-up cycle failed\n");
      return kBenchFailed;
    }
  }
  // Cycle by cycle in turns, so that both see the same machine; the median of each is kept.
  std::vector<double> linkUs, plainUs;
  for (int i = 0; i < kCycles; ++i) {
    double p = MicrosOf([&] { return PlainCycle(phone, block); });
    double l = MicrosOf([&] { return LinkCycle(peer, block); });
    if (p < 0 || l < 0) {
      std::fprintf(stderr, "bench-link: a cycle failed\n");
      return kBenchFailed;
    }
    plainUs.push_back(p);
    linkUs.push_back(l);
  }
  WinSock2Free();

  const double link = Median(linkUs), plain = Median(plainUs);
  std::printf("one block read and written back (%d exchanges, 2 connections), median of %d\n",
              kExchangesPerCycle, kCycles);
  std::printf("  plain blocking client: %10.1f us\n", plain);
  std::printf("  link (CRj45Thread):    %10.1f us\n", link);
  std::printf("  added per exchange:    %10.1f us\n", (link - plain) / kExchangesPerCycle);
  BenchGoals goals;
  goals.AtMost("ratio link/plain", link / plain, kGoal);
  return goals.ExitStatus();
}

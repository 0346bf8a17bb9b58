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

const char kReadRequest[] = {'s', 'h'};

bool LinkCycle(const LinkPeer& peer, std::vector<std::uint8_t>& block) {
  CRj45Thread* link = CRj45Thread::Start(peer);
  if (!link) return false;
  bool ok = hLinkReply->Wait(2000);
  if (ok) {
    link->PostThreadMessage(WM_RJ45_CAPTURE, block.size(), reinterpret_cast<LPARAM>(block.data()));
    for (int k = 0; ok && k < 64; ++k) {
      link->PostThreadMessage(WM_RJ45_SEND, sizeof kReadRequest,
                              reinterpret_cast<LPARAM>(kReadRequest));
      ok = hLinkReply->Wait(10000);
    }
    link->PostThreadMessage(WM_RJ45_CAPTURE, 0, 0);
  }
  link->PostThreadMessage(WM_RJ45_HANGUP, 0, 0);
  hLinkClosed->Wait();
  if (!ok) return false;

  link = CRj45Thread::Start(peer);
  if (!link) return false;
  ok = hLinkReply->Wait(2000);
  for (int k = 0; ok && k < 64; ++k) {
    link->PostThreadMessage(WM_RJ45_SEND, 128, reinterpret_cast<LPARAM>(block.data() + 128 * k));
    ok = hLinkReply->Wait(10000);
  }
  if (ok) {
    link->PostThreadMessage(WM_RJ45_COMMAND, 0x80, 0);
    ok = hLinkReply->Wait(10000);
  }
  link->PostThreadMessage(WM_RJ45_HANGUP, 0, 0);
  hLinkClosed->Wait();
  return ok;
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
    return 1;
  }
  TempDir hkcu("telvira-bench-link");
  if (hkcu.path().empty()) return 1;
  setenv("TELVIRA_HKCU", hkcu.path().c_str(), 1);
  const LinkPeer peer{phone, kPhonePort};
  if (!WinSock2Init() || !CreateLinkEvents()) return 1;

  std::vector<std::uint8_t> block(8192, 0);
  for (int i = 0; i < 5; ++i) {  // warm up both paths and phonesim's stored block
    if (!LinkCycle(peer, block) || !PlainCycle(phone, block)) {
      std::fprintf(stderr, "bench-link: a warm-up cycle failed\n");
      return 1;
    }
  }
  // Cycle by cycle in turns, so that both see the same machine; the median of each is kept.
  std::vector<double> linkUs, plainUs;
  for (int i = 0; i < kCycles; ++i) {
    double p = MicrosOf([&] { return PlainCycle(phone, block); });
    double l = MicrosOf([&] { return LinkCycle(peer, block); });
    if (p < 0 || l < 0) {
      std::fprintf(stderr, "bench-link: a cycle failed\n");
      return 1;
    }
    plainUs.push_back(p);
    linkUs.push_back(l);
  }
  CloseLinkEvents();
  WinSock2Free();

  const double link = Median(linkUs), plain = Median(plainUs);
  std::printf("one block read and written back (%d exchanges, 2 connections), median of %d\n",
              kExchangesPerCycle, kCycles);
  std::printf("  plain blocking client: %10.1f us\n", plain);
  std::printf("  link (CRj45Thread):    %10.1f us\n", link);
  std::printf("  ratio link/plain:      %10.2f (goal: at most 1.50)\n", link / plain);
  std::printf("  added per exchange:    %10.1f us\n", (link - plain) / kExchangesPerCycle);
  return 0;
}

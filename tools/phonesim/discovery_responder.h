// The simulated phones' discovery responder: every phone joins the probe's multicast group and
// answers each probe with one reply datagram from its own address to port 1030 of the prober,
// bent by its discovery faults. Everything runs on the event loop's thread.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "event_loop.h"
#include "options.h"

namespace phonesim {

// The reply a phone gives (before its faults cut or pad it), for the tests that check decoding.
std::vector<std::uint8_t> DiscoveryReply(std::uint32_t address, const DiscoveryFaults& faults);
// The phone number a simulated phone reports: "1101" for 192.168.1.101.
std::string SimulatedPhoneNumber(std::uint32_t address);

class DiscoveryResponder {
 public:
  DiscoveryResponder(EventLoop& loop, const Options& options);
  ~DiscoveryResponder();
  DiscoveryResponder(const DiscoveryResponder&) = delete;
  DiscoveryResponder& operator=(const DiscoveryResponder&) = delete;

  // Opens the probe socket on port 1025 and joins the group for every phone; false with a
  // reason otherwise.
  bool Start(std::string& error);

 private:
  struct Outgoing {
    std::uint32_t from = 0;  // host order
    std::uint32_t to = 0;    // network order
    std::vector<std::uint8_t> bytes;
  };

  void OnProbe();
  void Answer(const PhoneSetup& phone, std::uint32_t prober);
  void Send();
  bool Silenced(const PhoneSetup& phone) const;

  EventLoop& loop_;
  const Options& options_;
  int probeFd_ = -1;
  int sendFd_ = -1;
  std::uint64_t probeWatch_ = 0;
  std::uint64_t sendWatch_ = 0;
  std::deque<Outgoing> queue_;
};

}  // namespace phonesim

// How a simulated phone misbehaves when it answers the discovery probe; all off for a phone
// that answers once, at once, with a well-formed 61-byte reply from its own address.
#pragma once

#include <cstdint>
#include <string>

namespace phonesim {

struct DiscoveryFaults {
  bool noAnswer = false;           // never answers
  int replySize = -1;              // the reply is cut or zero-padded to this many bytes
  std::uint32_t claimAddress = 0;  // host order; bytes 0-3 carry this address instead of its own
  int copies = 1;                  // answers this many times (2: a duplicate; more: a flood)
  bool unterminated = false;       // both texts fill their fields with no terminating zero
  bool nonAscii = false;           // the type and version text holds bytes of 0x80 and above
  int delayMs = 0;                 // answers this long after the probe
  int ipType = 0;                  // the IP type code at offset 60
};

// Adds one discovery mode ("no-answer", "delay:250", ...) to faults; false for another text.
bool ParseDiscoveryFault(const std::string& mode, DiscoveryFaults& faults);

}  // namespace phonesim

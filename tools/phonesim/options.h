// phonesim's command line: the phones to simulate, their faults, the state folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "discovery_faults.h"

namespace phonesim {

// How one phone misbehaves; all off for a well-behaved phone.
struct Faults {
  // The sessions the reply faults (silent, split, join, slow, drop-after, reset-after) bend:
  // all, only reads ("sh" requests) or only writes (128-byte chunks: a block or an image).
  enum class Scope { kAny, kRead, kWrite };

  bool refuse = false;         // no listener: every connect is refused
  long long refuseAfter = -1;  // after this many sessions the listener closes for good
  bool silent = false;         // accepts and reads, never answers
  bool split = false;          // a reply of more than one byte goes out in two pieces
  bool join = false;           // a reply goes out twice in one segment, as if two were joined
  int slowMs = 0;              // a reply goes out this long after its request
  long long atReply = 0;       // split, join and slow bend only this reply (from 1); 0: each
  long long dropAfter = -1;    // the connection is dropped after this many replies (-1: never)
  long long resetAfter = -1;   // the connection is reset (RST) after this many replies
  Scope scope = Scope::kAny;
  bool noCommitAck = false;  // the commit and end bytes are never acknowledged
  bool noReboot = false;     // keeps accepting connections after a firmware image
  // How it answers the discovery probe.
  DiscoveryFaults discovery;
};

struct PhoneSetup {
  std::uint32_t address = 0;  // host order
  Faults faults;
};

struct Options {
  std::string stateDir;
  std::vector<PhoneSetup> phones;
  int port = 8739;
  int rebootMs = 8000;
  std::string readyFile;
  bool help = false;
};

extern const char* const kUsage;

// Fills `options` from argv; on a bad command line returns false with a one-line reason.
bool ParseOptions(int argc, char** argv, Options& options, std::string& error);

// "192.168.1.101" or "192.168.1.101-192.168.1.120" (inclusive) in host order.
bool ParseAddressRange(const std::string& text, std::uint32_t& first, std::uint32_t& last);

// Adds one mode ("refuse", "slow:250", "write:drop-after:32", "join@64", ...) to `faults`;
// false for an unknown mode.
bool ParseFaultMode(const std::string& mode, Faults& faults);

std::string AddressText(std::uint32_t address);

}  // namespace phonesim

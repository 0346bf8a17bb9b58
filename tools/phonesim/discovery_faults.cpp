/*
 * Turns one fault mode, given as text, into a setting in DiscoveryFaults. Plain modes must match
 * whole; those with a colon carry a value that is checked before it is stored. A successful call
 * sets one field and keeps the rest, so calls on the same struct add up, and a failed call changes
 * nothing.
 */
#include "discovery_faults.h"

#include <arpa/inet.h>

#include <cerrno>
#include <cstdlib>

#include "option_values.h"

namespace phonesim {

namespace {

bool After(const std::string& mode, const char* prefix, std::string& rest) {
  const std::string p(prefix);
  // Searching back from position 0 can match only at the start.
  if (mode.rfind(p, 0) != 0) return false;
  rest = mode.substr(p.size());
  return true;
}

}  // namespace

bool ParseDiscoveryFault(const std::string& mode, DiscoveryFaults& faults) {
  std::string rest;
  long long n = 0;
  if (mode == "no-answer") {
    faults.noAnswer = true;
  } else if (mode == "short-answer") {
    faults.replySize = 60;
  } else if (mode == "duplicate") {
    faults.copies = 2;
  } else if (mode == "unterminated") {
    faults.unterminated = true;
  } else if (mode == "non-ascii") {
    faults.nonAscii = true;
  } else if (After(mode, "reply-size:", rest) && ParseNumber(rest, 0, 65507, n)) {
    faults.replySize = static_cast<int>(n);
  } else if (After(mode, "flood:", rest) && ParseNumber(rest, 1, 100000, n)) {
    faults.copies = static_cast<int>(n);
  } else if (After(mode, "delay:", rest) && ParseNumber(rest, 0, 3600000, n)) {
    faults.delayMs = static_cast<int>(n);
  } else if (After(mode, "ip-type:", rest) && ParseNumber(rest, 0, 255, n)) {
    faults.ipType = static_cast<int>(n);
  } else if (After(mode, "claim:", rest)) {
    in_addr a{};
    if (inet_pton(AF_INET, rest.c_str(), &a) != 1) return false;
    faults.claimAddress = ntohl(a.s_addr);
  } else {
    return false;
  }
  return true;
}

}  // namespace phonesim

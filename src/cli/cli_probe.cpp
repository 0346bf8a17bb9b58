// The shared discovery options and the probe of `discover` and `pull --discover`.
#include "cli/cli_probe.h"

#include <arpa/inet.h>

#include <cstdio>
#include <cstdlib>

#include "app/discovery_run.h"
#include "link/local_address.h"

bool ParseSeconds(const char* text, double& seconds) {
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  // The comparison is negated so that "nan", which strtod accepts, is refused as well. "2.5"
  // passes; "3s" fails because end stops at the 's'.
  if (end == text || *end != '\0' || !(value >= 0 && value <= 3600)) return false;
  seconds = value;
  return true;
}

std::optional<std::uint32_t> InterfaceAddress(const std::string& wanted, std::string& problem) {
  const std::vector<NetInterface> interfaces = ReadNetInterfaces();
  in_addr asAddress{};
  const bool isAddress = inet_pton(AF_INET, wanted.c_str(), &asAddress) == 1;
  // These two only choose the error text. They gather over all entries, since one interface may
  // appear several times.
  bool named = false;
  bool down = false;
  for (const NetInterface& i : interfaces) {
    const bool match =
        isAddress ? i.address != 0 && htonl(i.address) == asAddress.s_addr : i.name == wanted;
    if (!match) continue;
    named = true;
    // Go on looking: a later entry of the same name may have an address and be up.
    if (i.address == 0) continue;
    if (!i.up) {
      down = true;
      continue;
    }
    return htonl(i.address);
  }
  if (!named)
    problem =
        isAddress ? "no interface holds the address " + wanted : "no interface '" + wanted + "'";
  else if (down)
    problem = "interface '" + wanted + "' is down";
  else
    problem = "interface '" + wanted + "' has no IPv4 address";
  return std::nullopt;
}

std::optional<std::vector<PhoneRow>> ProbeForPhones(
    std::optional<std::uint32_t> local, double waitSeconds,
    const std::function<void(const PhoneRow&)>& onListed) {
  DiscoveryRun discovery;
  std::optional<std::vector<PhoneRow>> rows = discovery.ProbeFor(local, waitSeconds, onListed);
  // The note goes to stderr, so stdout carries only the rows. Without a value the probe never
  // started, and ListFull is not asked.
  if (rows && discovery.ListFull())
    std::fprintf(stderr, "telvira-cli: %s\n", PhoneListFullNote().c_str());
  return rows;
}

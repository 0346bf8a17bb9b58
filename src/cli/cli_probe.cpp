// The shared discovery options and the probe of `discover` and `pull --discover`.
#include "cli/cli_probe.h"

#include <arpa/inet.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "discovery/phone_discovery.h"
#include "link/local_address.h"

bool ParseSeconds(const char* text, double& seconds) {
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  if (end == text || *end != '\0' || !(value >= 0 && value <= 3600)) return false;
  seconds = value;
  return true;
}

std::optional<std::uint32_t> InterfaceAddress(const std::string& wanted, std::string& problem) {
  const std::vector<NetInterface> interfaces = ReadNetInterfaces();
  in_addr asAddress{};
  const bool isAddress = inet_pton(AF_INET, wanted.c_str(), &asAddress) == 1;
  bool named = false;
  bool down = false;
  for (const NetInterface& i : interfaces) {
    const bool match =
        isAddress ? i.address != 0 && htonl(i.address) == asAddress.s_addr : i.name == wanted;
    if (!match) continue;
    named = true;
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
  PhoneDiscovery discovery;
  if (!discovery.Start(local)) return std::nullopt;
  auto take = [&discovery, &onListed] {
    for (const DiscoveryEvent& event : discovery.TakeEvents())
      if (event.kind == DiscoveryEvent::Kind::kPhoneListed && onListed) onListed(event.row);
  };
  using Clock = std::chrono::steady_clock;
  const Clock::time_point end =
      discovery.ProbeSentAt() +
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(waitSeconds));
  for (;;) {
    take();
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    if (left.count() <= 0) break;
    discovery.WaitForEvent(static_cast<int>(left.count()));
  }
  discovery.Stop();
  take();
  if (discovery.ListFull()) std::fprintf(stderr, "telvira-cli: %s\n", PhoneListFullNote().c_str());
  return discovery.Rows();
}

/*
 * Finds the local IPv4 address that discovery uses. DiscoveryLocalAddress gathers the remembered
 * profile value, the interface table and the default route's interface name, then lets
 * ChooseLocalAddress decide from these alone. A table that cannot be read comes back empty, so its
 * rule matches nothing and the next one applies. Addresses are in host order from
 * ReadNetInterfaces on and return to network order only in the final result. Nothing is cached, so
 * each call sees the current interfaces.
 */
#include "link/local_address.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <array>
#include <fstream>
#include <set>
#include <sstream>

#include "config/validators.h"
#include "platform/registry.h"

std::vector<NetInterface> ReadNetInterfaces() {
  std::vector<NetInterface> result;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return result;
  // The first pass only fills this set, so an interface with two IPv4 addresses gets two entries.
  // The second pass also checks it, which folds an interface's several non-IPv4 records into one.
  std::set<std::string> withAddress;
  for (const ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
    if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_INET) continue;
    NetInterface entry;
    entry.name = a->ifa_name;
    entry.address = ntohl(reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr.s_addr);
    entry.up = (a->ifa_flags & IFF_UP) != 0 && (a->ifa_flags & IFF_RUNNING) != 0;
    entry.loopback = (a->ifa_flags & IFF_LOOPBACK) != 0;
    entry.multicast = (a->ifa_flags & IFF_MULTICAST) != 0;
    withAddress.insert(entry.name);
    result.push_back(entry);
  }
  // Interfaces without an IPv4 address, so that a user who names one is told why it cannot
  // be used.
  for (const ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
    if (withAddress.count(a->ifa_name) != 0) continue;
    NetInterface entry;
    entry.name = a->ifa_name;
    entry.up = (a->ifa_flags & IFF_UP) != 0 && (a->ifa_flags & IFF_RUNNING) != 0;
    entry.loopback = (a->ifa_flags & IFF_LOOPBACK) != 0;
    entry.multicast = (a->ifa_flags & IFF_MULTICAST) != 0;
    withAddress.insert(entry.name);
    result.push_back(entry);
  }
  // The entries hold their own copies of the names, so the list can go.
  freeifaddrs(list);
  return result;
}

std::string DefaultRouteInterface(std::string_view procNetRoute) {
  // Iface Destination Gateway Flags RefCnt Use Metric Mask ...; hex fields. The default route
  // has destination and mask 0 and is up (flag 1); the lowest metric wins.
  std::istringstream in{std::string(procNetRoute)};
  std::string line;
  std::getline(in, line);  // the heading
  std::string best;
  // The first default route is taken through best.empty(), whatever its metric. After that only a
  // strictly lower metric replaces it: 600 then 100 picks the second, and equal metrics keep the
  // first.
  unsigned long bestMetric = ~0UL;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string name, destination, gateway, flags, refCnt, use, metric, mask;
    if (!(fields >> name >> destination >> gateway >> flags >> refCnt >> use >> metric >> mask))
      continue;
    try {
      if (std::stoul(destination, nullptr, 16) != 0 || std::stoul(mask, nullptr, 16) != 0) continue;
      if ((std::stoul(flags, nullptr, 16) & 0x1) == 0) continue;
      const unsigned long m = std::stoul(metric);
      if (best.empty() || m < bestMetric) {
        best = name;
        bestMetric = m;
      }
    } catch (...) {
      continue;  // a line that is not the table's
    }
  }
  return best;
}

std::string ReadDefaultRouteInterface() {
  std::ifstream file("/proc/net/route");
  if (!file) return {};
  std::stringstream text;
  text << file.rdbuf();
  return DefaultRouteInterface(text.str());
}

namespace {
// Address 0 marks an interface listed without IPv4, so it is never chosen.
bool Usable(const NetInterface& i) { return i.up && i.address != 0; }
}  // namespace

std::optional<std::uint32_t> ChooseLocalAddress(const std::string& profileValue,
                                                const std::vector<NetInterface>& interfaces,
                                                const std::string& defaultRouteInterface) {
  if (!profileValue.empty()) {
    std::array<int, 4> n{};
    // A remembered address that no up interface holds any more (a new DHCP lease, an unplugged
    // adapter) could not be bound; the rules below choose instead.
    if (ParseDottedQuad(profileValue, &n)) {
      const std::uint32_t chosen =
          (static_cast<std::uint32_t>(n[0]) << 24) | (static_cast<std::uint32_t>(n[1]) << 16) |
          (static_cast<std::uint32_t>(n[2]) << 8) | static_cast<std::uint32_t>(n[3]);
      for (const NetInterface& i : interfaces)
        if (Usable(i) && i.address == chosen) return chosen;
    }
  }
  // With several addresses on that interface the first listed wins; if it is down or has none, the
  // search goes on below.
  if (!defaultRouteInterface.empty()) {
    for (const NetInterface& i : interfaces)
      if (Usable(i) && i.name == defaultRouteInterface) return i.address;
  }
  for (const NetInterface& i : interfaces)
    if (Usable(i) && !i.loopback && i.multicast) return i.address;
  return std::nullopt;
}

std::vector<NetInterface> ChoosableInterfaces(const std::vector<NetInterface>& interfaces) {
  std::vector<NetInterface> result;
  for (const NetInterface& i : interfaces)
    if (Usable(i) && !i.loopback) result.push_back(i);
  return result;
}

std::uint32_t DiscoveryLocalAddress() {
  const std::string remembered = Profile::GetString(kNetworkSection, kLocalAddressEntry, "");
  const auto chosen =
      ChooseLocalAddress(remembered, ReadNetInterfaces(), ReadDefaultRouteInterface());
  return chosen ? htonl(*chosen) : 0;
}

// The local address for discovery. A machine often has several interfaces (wired, Wi-Fi, a VPN,
// a container bridge); the probe must leave on the one that faces the phones, and the listener
// is bound to the same address. The choice is a pure function over a table of interfaces; the
// readers of the system's tables feed it. Any thread.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct NetInterface {
  std::string name;
  std::uint32_t address = 0;  // IPv4, host order; 0 when the interface has none
  bool up = false;
  bool loopback = false;
  bool multicast = false;
};

// The profile value that fixes the local address ("Network"/"LocalAddress").
inline constexpr const char* kNetworkSection = "Network";
inline constexpr const char* kLocalAddressEntry = "LocalAddress";

// The interfaces of this machine with their IPv4 addresses, in the system's order (one entry per
// address; an interface without an IPv4 address is listed once with address 0).
std::vector<NetInterface> ReadNetInterfaces();
// The interface that holds the default route in /proc/net/route's text; empty when none does.
std::string DefaultRouteInterface(std::string_view procNetRoute);
std::string ReadDefaultRouteInterface();

// The choice, in host order: the profile's address when it is a dotted quad that an up
// interface holds; else the address of the up interface with the default route; else the first
// up, non-loopback, multicast-capable interface with an address. Nothing when none qualifies.
std::optional<std::uint32_t> ChooseLocalAddress(const std::string& profileValue,
                                                const std::vector<NetInterface>& interfaces,
                                                const std::string& defaultRouteInterface);

// The interfaces a user may choose from: up, with an IPv4 address, loopback excluded.
std::vector<NetInterface> ChoosableInterfaces(const std::vector<NetInterface>& interfaces);

// The choice for this machine now (profile, routes, interfaces), in network order; 0 (any
// address) when no interface qualifies.
std::uint32_t DiscoveryLocalAddress();

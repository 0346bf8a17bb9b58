// The choice of the local address over tables of interfaces, and the route table reader.
#include "link/local_address.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "discovery/phone_list_rules.h"

namespace {

// inet_addr gives network byte order, while NetInterface and ChooseLocalAddress use host order,
// hence the ntohl. Leaving it out would make the expected addresses come out reversed on a
// little-endian machine.
std::uint32_t A(const char* dotted) { return ntohl(inet_addr(dotted)); }

NetInterface Up(const char* name, const char* address, bool multicast = true) {
  return {name, A(address), true, false, multicast};
}

const NetInterface kLo{"lo", A("127.0.0.1"), true, true, false};

struct ChoiceCase {
  const char* name;
  std::string profile;
  std::vector<NetInterface> interfaces;
  std::string defaultRoute;
  std::optional<const char*> chosen;
};

// The order of choice is: the profile's address if an interface that is up holds it, then the
// interface of the default route if it is up and has an address, then the first one in the list
// that is up, not loopback and able to multicast. Each step that fails falls through to the next,
// and nullopt comes out only when none succeeds.
TEST(LocalAddressTest, ChoosesOverTablesOfInterfaces) {
  NetInterface wifiDown = Up("wlan0", "10.0.0.7");
  wifiDown.up = false;
  const NetInterface bridge = Up("docker0", "172.17.0.1");
  const NetInterface wired = Up("eth0", "192.168.1.10");
  // Without multicast this one is passed over in the last step, yet the default route can still
  // choose it.
  const NetInterface vpn = Up("tun0", "10.8.0.2", false);
  const NetInterface noAddress{"eth1", 0, true, false, true};

  const std::vector<ChoiceCase> cases = {
      {"default route wins over the order", "", {kLo, bridge, wired}, "eth0", "192.168.1.10"},
      {"a VPN with the default route", "", {kLo, wired, vpn}, "tun0", "10.8.0.2"},
      {"no default route: first up multicast one", "", {kLo, vpn, bridge, wired}, "", "172.17.0.1"},
      {"default route on a down interface", "", {kLo, wifiDown, wired}, "wlan0", "192.168.1.10"},
      {"default route on an interface without an address",
       "",
       {kLo, noAddress, wired},
       "eth1",
       "192.168.1.10"},
      {"the profile's address", "172.17.0.1", {kLo, wired, bridge}, "eth0", "172.17.0.1"},
      {"the profile's address with the system's separators",
       "172*17*0*1",
       {bridge},
       "",
       "172.17.0.1"},
      {"a profile address no interface holds", "10.9.9.9", {kLo, wired}, "", "192.168.1.10"},
      {"a profile address on a down interface", "10.0.0.7", {wifiDown, wired}, "", "192.168.1.10"},
      {"a profile value that is no address", "eth0", {kLo, bridge, wired}, "eth0", "192.168.1.10"},
      {"only loopback", "", {kLo}, "", std::nullopt},
      {"nothing at all", "", {}, "", std::nullopt},
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto chosen = ChooseLocalAddress(c.profile, c.interfaces, c.defaultRoute);
    // Stops the case on a mismatch, as the lines below read c.chosen whenever an address was
    // chosen.
    ASSERT_EQ(chosen.has_value(), c.chosen.has_value());
    if (chosen) {
      EXPECT_EQ(*chosen, A(*c.chosen));
    }
  }
}

// A default route is a row whose destination is 00000000. Here wlan0 and eth0 both have one, and
// eth0 with metric 100 is expected over wlan0 with 600, although wlan0 comes first. The heading
// and a row that cannot be read must not disturb the result.
TEST(LocalAddressTest, ReadsTheDefaultRouteFromTheRouteTable) {
  const std::string table =
      "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
      "docker0\t000011AC\t00000000\t0001\t0\t0\t0\t0000FFFF\t0\t0\t0\n"
      "wlan0\t00000000\t0100000A\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
      "eth0\t00000000\t0101A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
      "eth0\t0001A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n"
      "garbage line\n";
  EXPECT_EQ(DefaultRouteInterface(table), "eth0");
  // A route to one network only is no default route; the empty name is what ChooseLocalAddress
  // takes as "none".
  EXPECT_EQ(DefaultRouteInterface("Iface\tDestination\n"
                                  "eth0\t0001A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\n"),
            "");
  EXPECT_EQ(DefaultRouteInterface(""), "");
}

// The chooser is wider than the automatic choice: tun0 is offered although it has no multicast.
// Loopback, the interface that is down and the one with address 0 are left out.
TEST(LocalAddressTest, ChooserOffersUpInterfacesWithAddresses) {
  NetInterface down = Up("wlan0", "10.0.0.7");
  down.up = false;
  const std::vector<NetInterface> all = {kLo,
                                         Up("eth0", "192.168.1.10"),
                                         down,
                                         {"eth1", 0, true, false, true},
                                         Up("tun0", "10.8.0.2", false)};
  const std::vector<InterfaceChoice> choices = InterfaceChoices(all);
  ASSERT_EQ(choices.size(), 2u);
  EXPECT_EQ(choices[0].label, "eth0  192.168.1.10");
  EXPECT_EQ(choices[1].label, "tun0  10.8.0.2");
  // ChoiceIndexOf takes network byte order, so inet_addr is passed as it is, without the ntohl of
  // A().
  EXPECT_EQ(ChoiceIndexOf(choices, inet_addr("10.8.0.2")), 1);
  EXPECT_EQ(ChoiceIndexOf(choices, inet_addr("10.0.0.7")), -1);
}

}  // namespace

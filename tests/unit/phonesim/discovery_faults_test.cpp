// phonesim's discovery replies and their fault modes, without sockets: the reply bytes a phone
// sends and the modes the command line takes.
#include "discovery_faults.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "discovery/phone_reply.h"
#include "discovery_responder.h"

namespace {

// Tests the discovery code in-process: mode texts are parsed into a DiscoveryFaults, and the
// replies built from it go through the tool's own DecodePhoneReply. A healthy reply must decode to
// a full row, and a bent one must be refused or cut at the field's width. The phone's address is
// in host order here, while the decoder takes it in network order.
constexpr std::uint32_t kPhone = 0xC0A80165;  // 192.168.1.101

TEST(DiscoveryFaultsTest, ParsesEachModeAndRefusesOthers) {
  // One object collects all the modes, as each sets its own field and leaves the others alone.
  // "duplicate" and "flood" share copies, so the later one wins: 2, then 500.
  phonesim::DiscoveryFaults f;
  for (const char* mode : {"no-answer", "short-answer", "duplicate", "unterminated", "non-ascii",
                           "delay:250", "ip-type:3", "claim:192.168.1.102"})
    EXPECT_TRUE(phonesim::ParseDiscoveryFault(mode, f)) << mode;
  EXPECT_TRUE(f.noAnswer && f.unterminated && f.nonAscii);
  EXPECT_EQ(f.replySize, 60);
  EXPECT_EQ(f.copies, 2);
  EXPECT_EQ(f.delayMs, 250);
  EXPECT_EQ(f.ipType, 3);
  EXPECT_EQ(f.claimAddress, 0xC0A80166u);
  EXPECT_TRUE(phonesim::ParseDiscoveryFault("flood:500", f));
  EXPECT_EQ(f.copies, 500);
  // These fail on a limit or a malformed value: a flood needs at least one copy, and 256 does not
  // fit in one byte.
  for (const char* bad : {"flood:0", "reply-size:-1", "reply-size:70000", "claim:nowhere",
                          "ip-type:256", "delay:", "silent-ish"})
    EXPECT_FALSE(phonesim::ParseDiscoveryFault(bad, f)) << bad;
}

TEST(DiscoveryFaultsTest, RepliesDecodeAsTheToolReadsThem) {
  auto decode = [](const phonesim::DiscoveryFaults& f) {
    const std::vector<std::uint8_t> bytes = phonesim::DiscoveryReply(kPhone, f);
    return DecodePhoneReply(reinterpret_cast<const char*>(bytes.data()), bytes.size(),
                            0x6501A8C0);  // 192.168.1.101 in network order
  };
  const auto healthy = decode({});
  ASSERT_TRUE(healthy);
  // The last three bytes of the hardware address repeat those of the IP address: a8-01-65 is
  // 168.1.101.
  EXPECT_EQ(*healthy, (PhoneRow{"192.168.1.101", "00-1f-c6-a8-01-65", "ORVO-IP520 V2.2.0", "static",
                                "1101"}));

  phonesim::DiscoveryFaults cut;
  cut.replySize = 60;
  EXPECT_FALSE(decode(cut));
  phonesim::DiscoveryFaults other;
  other.claimAddress = 0xC0A80166;
  EXPECT_FALSE(decode(other));
  phonesim::DiscoveryFaults full;
  full.unterminated = true;
  const auto unterminated = decode(full);
  ASSERT_TRUE(unterminated);
  // With no zero to stop at, the decoder must end at the field's width: 30 characters here, and 4
  // + 16 = 20 for the phone number.
  EXPECT_EQ(unterminated->typeVersion.size(), 30u);
  EXPECT_EQ(unterminated->phoneNumber, "1101" + std::string(16, '9'));
  EXPECT_EQ(phonesim::DiscoveryReply(kPhone, full)[39], 'X');  // no zero in the field
}

}  // namespace

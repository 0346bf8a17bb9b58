// Reply decoding as a table of datagrams, and the rows the list keeps from them.
#include "discovery/phone_reply.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "discovery/phone_rows.h"

namespace {

// A well-formed reply from 192.168.1.101 of the given size (zero-padded or cut).
std::string Reply(std::size_t size = 61, std::uint8_t ipType = 0) {
  std::string r(61, '\0');
  const unsigned char head[10] = {192, 168, 1, 101, 0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F};
  r.replace(0, 10, reinterpret_cast<const char*>(head), 10);
  r.replace(10, 8, "IP520 V2");
  r.replace(40, 4, "1101");
  r[60] = static_cast<char>(ipType);
  r.resize(size, '\0');
  return r;
}

std::uint32_t Sender(const char* dotted) { return inet_addr(dotted); }

struct DecodeCase {
  const char* name;
  std::string datagram;
  const char* sender;
  bool listed;
  PhoneRow row;
};

TEST(PhoneReplyTest, DecodesTheTableOfDatagrams) {
  const PhoneRow base{"192.168.1.101", "0a-1b-2c-3d-4e-5f", "IP520 V2", "static", "1101"};
  std::string full = Reply();
  full.replace(10, 30, std::string(30, 'T'));
  full.replace(40, 20, std::string(20, '7'));
  std::string highBytes = Reply();
  highBytes.replace(10, 4, "\xB1\xFF\x80\x1B");
  std::string rest = Reply(200);
  rest.replace(61, 5, "extra");

  const std::vector<DecodeCase> cases = {
      {"empty", "", "192.168.1.101", false, {}},
      {"one byte", Reply(1), "192.168.1.101", false, {}},
      {"60 bytes", Reply(60), "192.168.1.101", false, {}},
      {"61 bytes", Reply(61), "192.168.1.101", true, base},
      {"1400 bytes", Reply(1400), "192.168.1.101", true, base},
      {"bytes after 61 are not read", rest, "192.168.1.101", true, base},
      {"claims another address", Reply(), "192.168.1.102", false, {}},
      {"texts without a zero end at their field",
       full,
       "192.168.1.101",
       true,
       {"192.168.1.101", "0a-1b-2c-3d-4e-5f", std::string(30, 'T'), "static",
        std::string(20, '7')}},
      {"bytes that are not ASCII are kept",
       highBytes,
       "192.168.1.101",
       true,
       {"192.168.1.101", "0a-1b-2c-3d-4e-5f",
        "\xB1\xFF\x80\x1B"
        "0 V2",
        "static", "1101"}},
      {"dhcp",
       Reply(61, 1),
       "192.168.1.101",
       true,
       {base.ipAddress, base.mac, base.typeVersion, "dhcp", "1101"}},
      {"pppoe",
       Reply(61, 2),
       "192.168.1.101",
       true,
       {base.ipAddress, base.mac, base.typeVersion, "pppoe", "1101"}},
      {"modem",
       Reply(61, 3),
       "192.168.1.101",
       true,
       {base.ipAddress, base.mac, base.typeVersion, "modem", "1101"}},
      {"unknown code",
       Reply(61, 7),
       "192.168.1.101",
       true,
       {base.ipAddress, base.mac, base.typeVersion, "", "1101"}},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // An exact-size copy, so that a read past the datagram shows under the sanitizers.
    std::vector<char> bytes(c.datagram.begin(), c.datagram.end());
    const auto row = DecodePhoneReply(bytes.data(), bytes.size(), Sender(c.sender));
    ASSERT_EQ(row.has_value(), c.listed);
    if (row) {
      EXPECT_EQ(*row, c.row);
    }
  }
}

TEST(PhoneRowsTest, OneRowPerAddressInArrivalOrder) {
  PhoneRows rows;
  const PhoneRow b{"192.168.1.102", "m2", "v", "static", "2"};
  const PhoneRow a{"192.168.1.101", "m1", "v", "static", "1"};
  const PhoneRow aAgain{"192.168.1.101", "other", "w", "dhcp", "9"};
  const PhoneRow c{"192.168.1.10", "m3", "v", "static", "3"};  // a prefix of the others
  EXPECT_TRUE(rows.AddPhoneRow(b));
  EXPECT_TRUE(rows.AddPhoneRow(a));
  EXPECT_FALSE(rows.AddPhoneRow(aAgain));
  EXPECT_TRUE(rows.AddPhoneRow(c));
  EXPECT_EQ(rows.Rows(), (std::vector<PhoneRow>{b, a, c}));

  rows.Clear();
  EXPECT_TRUE(rows.Empty());
  EXPECT_TRUE(rows.AddPhoneRow(aAgain));  // after a Refresh the address is new again
  EXPECT_EQ(rows.Rows(), std::vector<PhoneRow>{aAgain});
}

}  // namespace

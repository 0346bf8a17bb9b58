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
  // A stranger's reply with terminal escapes and line ends in its texts.
  std::string controls = Reply();
  controls.replace(10, 8, "\x1B[2J\r\nV\x7F");
  controls.replace(40, 4, "1\t0\n");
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
      {"bytes that are not ASCII are kept, control characters are not",
       highBytes,
       "192.168.1.101",
       true,
       {"192.168.1.101", "0a-1b-2c-3d-4e-5f",
        "\xB1\xFF\x80?"
        "0 V2",
        "static", "1101"}},
      {"control characters are shown as ?",
       controls,
       "192.168.1.101",
       true,
       {"192.168.1.101", "0a-1b-2c-3d-4e-5f", "?[2J??V?", "static", "1?0?"}},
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

// Anyone on the LAN can answer a probe, as many times as they like: the list stops at 65,536
// phones and says so.
TEST(PhoneRowsTest, AtMost65536Phones) {
  PhoneRows rows;
  PhoneRow row{"", "m", "v", "static", "1"};
  for (int i = 0; i < 65536; ++i) {
    row.ipAddress = "10." + std::to_string(i >> 16) + "." + std::to_string((i >> 8) & 255) + "." +
                    std::to_string(i & 255);
    ASSERT_TRUE(rows.AddPhoneRow(row)) << i;
  }
  EXPECT_FALSE(rows.Full());
  row.ipAddress = "10.9.9.9";
  EXPECT_FALSE(rows.AddPhoneRow(row));
  EXPECT_TRUE(rows.Full());
  EXPECT_EQ(rows.Count(), 65536u);
  EXPECT_EQ(PhoneListFullNote(),
            "The list holds at most 65536 phones: more replied, and were not listed.");
  rows.Clear();
  EXPECT_FALSE(rows.Full());
}

// A text from a reply becomes a cell no spreadsheet runs as a formula.
TEST(ReplyCellText, NeverStartsAFormula) {
  struct Case {
    const char* text;
    const char* cell;
  };
  for (const Case& c : {Case{"=cmd|'/C calc'!A0", "'=cmd|'/C calc'!A0"},
                        Case{"@SUM(1+1)*cmd|x", "'@SUM(1+1)*cmd|x"}, Case{"+x", "'+x"},
                        Case{"-x", "'-x"}, Case{"-", "'-"}, Case{"-5", "-5"}, Case{"+81", "+81"},
                        Case{"1101", "1101"}, Case{"", ""}, Case{"a\x01" "b", "a?b"}}) {
    EXPECT_EQ(ReplyCellText(c.text), c.cell) << c.text;
  }
}

}  // namespace

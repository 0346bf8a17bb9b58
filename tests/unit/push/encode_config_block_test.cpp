// The encoder byte for byte: one good row against a block full of the phone's own bytes, then
// single-item variations that must encode to given bytes or refuse the row.
#include "push/encode_config_block.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "config/time_zones.h"
#include "config_row_fixture.h"
#include "push/config_block.h"
#include "push_test_env.h"

namespace {

using Block = std::vector<std::uint8_t>;

// Overwrites bytes from an offset counted from the start of the block. There is no bounds check,
// so the bytes must fit inside it.
void Put(Block& b, std::size_t at, const std::vector<std::uint8_t>& bytes) {
  std::memcpy(b.data() + at, bytes.data(), bytes.size());
}
// Text fields are zero-filled to their full width, so a short text leaves none of the old bytes
// behind it. The text must not be longer than the field; one of exactly that length has no
// terminator.
void PutText(Block& b, const BlockField& f, const std::string& text) {
  std::memset(b.data() + f.offset, 0, f.width);
  std::memcpy(b.data() + f.offset, text.data(), text.size());
}

// Reports each differing byte by its offset, which leads straight to the field at fault. The casts
// make the values print as numbers instead of characters. got must be at least as long as want.
void ExpectSameBytes(const Block& got, const Block& want) {
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(int(got[i]), int(want[i])) << "byte " << i;
  }
}

// The expected block is the same pattern with the row's bytes laid over it, so a field left out
// and a stray write both fail. Most offsets and values are written out as numbers, which keeps the
// expectation independent of the field table.
TEST(EncodeConfigBlock, GoodRowWritesEveryFieldAndNothingElse) {
  Block block = PhoneBlockPattern();
  ASSERT_TRUE(EncodeConfigRow(block.data(), GoodConfigRow()));

  Block want = PhoneBlockPattern();
  Put(want, 6, {0xC0, 0xA8, 0x01, 0x68});
  want[14] = 1;
  want[15] = 2;  // Tone3
  PutText(want, block::kPhoneNumber, "1001");
  Put(want, 32, {0xFF, 0xFF, 0xFF, 0x00});
  Put(want, 36, {0xC0, 0xA8, 0x01, 0x01});
  want[42] = 23;
  want[43] = 0x80;  // VAD off, AEC on
  Put(want, 44, {0xC0, 0xA8, 0x01, 0x02});
  // Speaker volume is stored plus 18, so 11 becomes 29, whereas the handset volume above is stored
  // as it stands.
  want[51] = 29;  // speaker 11
  want[52] = 3;   // G.711U
  // The row's secondary DNS is "NULL", which is written as four zero bytes and not skipped.
  Put(want, 59, {0, 0, 0, 0});
  want[71] = 1;
  PutText(want, block::kDigestPassword, "secret");
  PutText(want, block::kDigestId, "user1001");
  // Ports go in high byte first: 5062 is 0x13C6, hence 0x13 and then 0xC6.
  Put(want, 240, {0x13, 0xC6});  // 5062
  Put(want, 244, {0x27, 0x10});  // 10000
  want[251] = 0;
  want[350] = 184;
  Put(want, 352, {0x13, 0xC4});  // 5060
  want[354] = 60;                // zone 61
  Put(want, 355, {0xC0, 0xA8, 0x01, 0x07});
  PutText(want, block::kSipDomainName, "Sip.Example");
  PutText(want, block::kSipServerAddress, "192.168.1.5");
  ExpectSameBytes(block, want);
}

// One changed cell and the bytes it must produce. Items count from 1, one more than the column
// index, and offset is counted from the start of the block.
struct EncodeCase {
  int item;
  std::string value;
  std::size_t offset;
  std::vector<std::uint8_t> bytes;  // what the field holds afterwards
};
// GoogleTest finds this by the argument's namespace, so it has to stay beside the struct; without
// it a failing case would be shown as raw bytes.
void PrintTo(const EncodeCase& c, std::ostream* os) {
  *os << "item " << c.item << " [" << Printable(c.value) << "]";
}

class EncodeItem : public testing::TestWithParam<EncodeCase> {};

// Only the listed bytes are compared, so a case may list one byte beyond its field to show that
// the neighbour is untouched, as the 15-digit phone number does with byte 31.
TEST_P(EncodeItem, WritesTheField) {
  const EncodeCase& c = GetParam();
  PhoneTable::Row row = GoodConfigRow();
  row[c.item - 1] = c.value;
  Block block = PhoneBlockPattern();
  ASSERT_TRUE(EncodeConfigRow(block.data(), row));
  for (std::size_t i = 0; i < c.bytes.size(); ++i) {
    EXPECT_EQ(int(block[c.offset + i]), int(c.bytes[i])) << "byte " << c.offset + i;
  }
}

const std::vector<std::uint8_t> kZero4 = {0, 0, 0, 0};

// Some values worked through: "TONE013" is tone 13 and is stored as 12; speaker volumes 1 and 15
// become 19 and 33; an empty address part counts as 0, so "192.168..1" ends in 0, 1. With AEC on,
// enabling VAD turns 0x80 into 0xA0. For the unknown Tokyo name, byte 354 keeps its pattern value,
// 177.
INSTANTIATE_TEST_SUITE_P(
    Items, EncodeItem,
    testing::Values(
        // Addresses: the checked quad's own numbers, whatever its separators.
        EncodeCase{4, "192*168*1*1", 6, {0xC0, 0xA8, 0x01, 0x01}},
        EncodeCase{4, "192.168..1", 6, {0xC0, 0xA8, 0x00, 0x01}},
        EncodeCase{4, "010.001.002.003", 6, {10, 1, 2, 3}}, EncodeCase{10, "null", 44, kZero4},
        EncodeCase{10, "NULL", 44, kZero4}, EncodeCase{10, "0.0.0.0", 44, kZero4},
        EncodeCase{10, "", 44, kZero4}, EncodeCase{10, "192.168.1.1", 44, {0xC0, 0xA8, 0x01, 0x01}},
        EncodeCase{11, "10.0.0.9", 59, {10, 0, 0, 9}}, EncodeCase{26, "0.0.0.0", 355, kZero4},
        EncodeCase{26, "Null", 355, kZero4}, EncodeCase{26, "", 355, kZero4},
        // Only the NTP text's first four numbers count.
        EncodeCase{26, "1.2.3.4.5", 355, {1, 2, 3, 4}},
        EncodeCase{26, "1.2.3.4x", 355, {1, 2, 3, 4}},
        // A 15-character number fills 16..30 with no terminator; 31 is the phone's.
        EncodeCase{5,
                   "123456789012345",
                   16,
                   {'1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '1', '2', '3', '4', '5',
                    std::uint8_t(31 * 7 + 3)}},
        EncodeCase{6, std::string(32, 'i'), 142, std::vector<std::uint8_t>(32, 'i')},
        EncodeCase{7, std::string(32, 'p'), 110, std::vector<std::uint8_t>(32, 'p')},
        EncodeCase{13, std::string(40, 's'), 416, std::vector<std::uint8_t>(40, 's')},
        EncodeCase{13, "", 416, std::vector<std::uint8_t>(40, 0)},
        EncodeCase{14, "null", 384, std::vector<std::uint8_t>(32, 0)},
        EncodeCase{14, "", 384, std::vector<std::uint8_t>(32, 0)},
        EncodeCase{12, "disable", 14, {0}}, EncodeCase{15, "Pass Through", 71, {0}},
        EncodeCase{15, "passthrough", 71, {0}}, EncodeCase{15, "rfc 2833", 71, {1}},
        EncodeCase{16, "65535", 352, {0xFF, 0xFF}}, EncodeCase{16, "5060a", 352, {0x13, 0xC4}},
        EncodeCase{17, "1", 240, {0x00, 0x01}}, EncodeCase{19, "255", 350, {0xFF}},
        EncodeCase{19, "0", 350, {0}}, EncodeCase{20, "Tone1", 15, {0}},
        EncodeCase{20, "tone13", 15, {12}}, EncodeCase{20, "TONE013", 15, {12}},
        EncodeCase{21, "g.729", 52, {1}}, EncodeCase{21, "G.711A", 52, {4}},
        EncodeCase{21, "auto", 52, {5}}, EncodeCase{22, "33", 42, {33}},
        EncodeCase{22, "033", 42, {33}}, EncodeCase{22, "3", 42, {3}},
        EncodeCase{23, "15", 51, {33}}, EncodeCase{23, "1", 51, {19}},
        // voiceFlags is built from VAD and AEC alone.
        EncodeCase{24, "enable", 43, {0xA0}}, EncodeCase{25, "disable", 43, {0x00}},
        EncodeCase{28, "yes", 251, {1}},
        // A zone name the table does not know leaves the phone's value.
        EncodeCase{27, "(GMT+09:00)Tokyo", 354, {std::uint8_t(354 * 7 + 3)}},
        EncodeCase{27, "(GMT+09:00)Tokyo,Osaka,Sapporo", 354, {60}}));

struct RefuseCase {
  int item;
  std::string value;
};
void PrintTo(const RefuseCase& c, std::ostream* os) {
  *os << "item " << c.item << " [" << Printable(c.value) << "]";
}

class RefuseItem : public testing::TestWithParam<RefuseCase> {};

// The other cells are good, so the refusal can only come from the changed one. The block is not
// compared, since a refused row may already have written part of it.
TEST_P(RefuseItem, RefusesTheRow) {
  PhoneTable::Row row = GoodConfigRow();
  row[GetParam().item - 1] = GetParam().value;
  Block block = PhoneBlockPattern();
  EXPECT_FALSE(EncodeConfigRow(block.data(), row));
}

// Many cases sit just past a limit: 16 characters for the phone number, 33 for the ID and
// password, 41 for the SIP server, ports 0 and 65536. Leading zeros are not treated alike, as
// "0255" is refused here while a handset volume of "033" is accepted. An empty zone is refused,
// although an unknown name is not.
INSTANTIATE_TEST_SUITE_P(
    Items, RefuseItem,
    testing::Values(
        // No host-name lookup and no FF FF FF FF: what the check refuses never goes in.
        RefuseCase{4, "phone.example"}, RefuseCase{4, "127.0.0.5"}, RefuseCase{4, "1.2.3"},
        RefuseCase{4, "192.168.1.256"}, RefuseCase{4, "1.2.3.4.5"}, RefuseCase{4, "0.0.1.1"},
        RefuseCase{5, "1234567890123456"}, RefuseCase{6, std::string(33, 'i')},
        RefuseCase{7, std::string(33, 'p')}, RefuseCase{8, "255.255.255.255"},
        RefuseCase{8, "255.0.255.0"}, RefuseCase{9, "224.0.0.1"}, RefuseCase{10, "dns.example"},
        RefuseCase{11, "127.0.0.1"}, RefuseCase{12, "yes"}, RefuseCase{13, std::string(41, 's')},
        RefuseCase{14, std::string(33, 'd')}, RefuseCase{15, "RFC-2833"},
        RefuseCase{15, "pass-through"}, RefuseCase{16, "0"}, RefuseCase{16, "65536"},
        RefuseCase{18, "x"}, RefuseCase{19, "256"}, RefuseCase{19, "1000"}, RefuseCase{19, "0255"},
        RefuseCase{19, ""}, RefuseCase{20, "Tone14"}, RefuseCase{20, "Tone"},
        RefuseCase{20, "Ring1"}, RefuseCase{20, "Tone0"}, RefuseCase{20, "Tone 1"},
        RefuseCase{21, "G.722"}, RefuseCase{22, "2"}, RefuseCase{22, "34"}, RefuseCase{23, "0"},
        RefuseCase{23, "16"}, RefuseCase{24, "on"}, RefuseCase{25, ""}, RefuseCase{26, "1.2.3"},
        RefuseCase{26, "ntp.example"}, RefuseCase{27, ""}, RefuseCase{28, "Y"}));

// Refusal does not undo earlier writes, so a caller must discard the block when the encoder
// returns false.
TEST(EncodeConfigBlock, RefusedAtTheLastItemAfterWritingTheOthers) {
  PhoneTable::Row row = GoodConfigRow();
  row[27] = "Y";
  Block block = PhoneBlockPattern();
  EXPECT_FALSE(EncodeConfigRow(block.data(), row));
  // The pattern holds 177 at this offset, so 60 proves the zone was written before the refusal,
  // while byte 251, the field of the refused item, still has its pattern value.
  EXPECT_EQ(block[354], 60);  // the step before the last one has been carried out
  EXPECT_EQ(block[251], std::uint8_t(251 * 7 + 3));
}

// Both encodings start from the same pattern, so equal blocks show that the garbage neither caused
// a refusal nor reached a byte.
TEST(EncodeConfigBlock, ItemsThatNeverReachThePhoneAreNotRead) {
  PhoneTable::Row row = GoodConfigRow();
  for (int c : {col::kUpdateResult, col::kUpdateTime, col::kMac, col::kUpdateFirmware})
    row[c] = "garbage that no check would pass ###";
  Block fromGood = PhoneBlockPattern(), fromGarbage = PhoneBlockPattern();
  ASSERT_TRUE(EncodeConfigRow(fromGood.data(), GoodConfigRow()));
  ASSERT_TRUE(EncodeConfigRow(fromGarbage.data(), row));
  EXPECT_EQ(fromGarbage, fromGood);
}

}  // namespace

// The decoded comparison of two blocks: the block as the encoder writes one row against the
// block of the same row with one item changed must name exactly that item, decoded both ways;
// the password only "would change"; the two regions are counted by entries.
#include "push/block_diff.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "config/item_table.h"
#include "config/time_zones.h"
#include "config_row_fixture.h"
#include "push/config_block.h"
#include "push/encode_config_block.h"

namespace {

using Block = std::vector<std::uint8_t>;

// The good row with the items that the cases fill in held empty, or at other values.
PhoneTable::Row BaseRow() {
  // Each cell set here is the "before" side of a case below: "NULL" decodes to NULL, and an empty
  // SIP domain is shown as "(empty)". Another value here changes the expected lines too.
  PhoneTable::Row row = GoodConfigRow();
  row[col::kPrimaryDns] = "NULL";
  row[col::kSecondaryDns] = "192.168.1.3";
  row[col::kSipServerAddress] = "192.168.1.20";
  row[col::kSipDomainName] = "";
  row[col::kNtpServer] = "NULL";
  return row;
}

// The flags are, in order, the settings, the phone book and the FDB, so this chooses the settings
// alone.
constexpr UpdateParts kConfig{true, false, false};

TEST(BlockDiff, OneChangedItemIsNamedAndDecodedBothWays) {
  struct Case {
    int column;
    const char* cell;
    const char* line;
  };
  const Case cases[] = {
      {col::kIpAddress, "192.168.1.105", "IP address: 192.168.1.104 -> 192.168.1.105"},
      {col::kPhoneNumber, "123456789012345", "Phone#: 1001 -> 123456789012345"},
      {col::kDigestId, "user2", "Digest Authentication ID: user1001 -> user2"},
      {col::kSubnetMask, "255.255.0.0", "Subnet mask: 255.255.255.0 -> 255.255.0.0"},
      {col::kDefaultGateway, "192.168.1.254", "Default gateway: 192.168.1.1 -> 192.168.1.254"},
      {col::kPrimaryDns, "10.0.0.1", "Primary DNS server IP: NULL -> 10.0.0.1"},
      {col::kSecondaryDns, "0.0.0.0", "Secondary DNS server IP: 192.168.1.3 -> NULL"},
      {col::kUseSipServer, "disable", "Use SIP server: ENABLE -> DISABLE"},
      {col::kSipServerAddress, "192.168.1.21",
       "SIP server IP address: 192.168.1.20 -> 192.168.1.21"},
      {col::kSipDomainName, "Sip.Example", "SIP domain name: (empty) -> Sip.Example"},
      {col::kDtmfRelay, "pass through", "DTMF Relay: RFC2833 -> PASSTHROUGH"},
      {col::kSipDestPort, "5070", "SIP Dest Port#: 5060 -> 5070"},
      {col::kSipListenPort, "65535", "SIP Listen Port#: 5062 -> 65535"},
      {col::kRtpPort, "10002", "RTP Port#: 10000 -> 10002"},
      {col::kRtpTos, "0", "RTP TOS: 184 -> 0"},
      {col::kRingTone, "tone13", "Ring Tone: Tone3 -> Tone13"},
      {col::kCodec, "G.729", "Codec: G.711U -> G.729"},
      {col::kHandsetVolume, "33", "Handset volume: 23 -> 33"},
      {col::kSpeakerVolume, "1", "Speaker volume: 11 -> 1"},
      {col::kVad, "ENABLE", "VAD: DISABLE -> ENABLE"},
      {col::kAec, "DISABLE", "AEC: ENABLE -> DISABLE"},
      {col::kNtpServer, "192.168.1.7", "NTP server address: NULL -> 192.168.1.7"},
      {col::kTimeZone, TimeZoneName(1),
       "Time zone: (GMT+09:00)Tokyo,Osaka,Sapporo -> (GMT-12:00)Eniwetok,Kwajalein"},
      {col::kUseFdb, "yes", "Use FDB: NO -> YES"},
      {col::kDigestPassword, "other", "Digest Authentication Password: would change"},
  };
  const Block before = EncodedPattern(BaseRow());
  for (const Case& c : cases) {
    // Every case starts from a fresh row; a row carried over would pile up the earlier changes and
    // give more than one line.
    PhoneTable::Row row = BaseRow();
    row[c.column] = c.cell;
    const BlockDiff diff = CompareBlocks(before.data(), EncodedPattern(row).data(), kConfig);
    // The whole vector is compared, so a change that also showed up under a neighbouring item
    // would fail here, not only a missing line.
    EXPECT_EQ(diff.lines, std::vector<std::string>{c.line}) << kItems[c.column].heading;
    EXPECT_EQ(diff.changedSettings, 1);
    EXPECT_EQ(CompareStatusText(diff), "Differs: 1 setting");
  }
}

TEST(BlockDiff, NoChangeAndPartsNotChosen) {
  const Block before = EncodedPattern(BaseRow());
  PhoneTable::Row row = BaseRow();
  row[col::kIpAddress] = "10.0.0.9";
  row[col::kDigestPassword] = "new-password";
  const Block after = EncodedPattern(row);

  // Comparing a block with itself gives no lines at all for the settings, unlike a chosen region,
  // which still reports "unchanged".
  const BlockDiff same = CompareBlocks(before.data(), before.data(), kConfig);
  EXPECT_TRUE(same.Same());
  EXPECT_TRUE(same.lines.empty());
  EXPECT_EQ(CompareStatusText(same), "Same as file");

  const BlockDiff two = CompareBlocks(before.data(), after.data(), kConfig);
  EXPECT_EQ(two.lines, (std::vector<std::string>{"IP address: 192.168.1.104 -> 10.0.0.9",
                                                 "Digest Authentication Password: would change"}));
  EXPECT_EQ(CompareStatusText(two), "Differs: 2 settings");
  // The password line says only that it would change; neither line may carry the new text, since
  // these lines are meant for display.
  for (const std::string& line : two.lines) EXPECT_EQ(line.find("new-password"), std::string::npos);

  // The settings are compared only when the push would write them.
  EXPECT_TRUE(CompareBlocks(before.data(), after.data(), UpdateParts{}).Same());
}

TEST(BlockDiff, BytesOfThePhoneInDecodedFields) {
  // What a phone may hold where the encoder writes only known values.
  Block before = EncodedPattern(BaseRow()), after = before;
  // Bit 0x80 is set on both sides, so AEC gets no line of its own. What is left, 0x85 without
  // 0x80, is 0x05 against 0x00 and is reported as other bits.
  before[block::kVoiceFlags.offset] = 0x85;  // AEC, plus bits the push writes as zero
  after[block::kVoiceFlags.offset] = 0x80;
  // Value 2 has no codec name and is shown as the bare number, while 5 decodes to AUTO.
  before[block::kCodec.offset] = 2;
  after[block::kCodec.offset] = 5;
  // The byte counts zones from 0 and the text from 1: 200 is shown as "zone 201" because it has no
  // name, and 0 is the first zone, TimeZoneName(1).
  before[block::kTimeZone.offset] = 200;
  after[block::kTimeZone.offset] = 0;
  // Six bytes without the terminator: "12", the escape byte, then "[2J". Printed raw, that
  // sequence would clear a terminal, so the escape byte must come out as "?".
  std::memcpy(&before[block::kPhoneNumber.offset], "12\x1b[2J", 6);
  const BlockDiff diff = CompareBlocks(before.data(), after.data(), kConfig);
  // The lines follow the comparison's own order, not the order of the assignments above: the phone
  // number was changed last and is listed first.
  EXPECT_EQ(diff.lines, (std::vector<std::string>{
                            "Phone#: 12?[2J -> 1001",
                            "Codec: 2 -> AUTO",
                            "VAD and AEC byte, other bits: 0x05 -> 0x00",
                            "Time zone: zone 201 -> (GMT-12:00)Eniwetok,Kwajalein",
                        }));
}

// Sets entry k of a region to the two texts.
void PutEntry(Block& b, const BlockField& region, int k, const char* first, const char* second) {
  std::uint8_t* entry = &b[region.offset + block::kEntrySize * k];
  // Clearing the entry first removes any longer old text and supplies the terminators, which the
  // copies below leave out. Each text must therefore be shorter than its part of the entry.
  std::memset(entry, 0, block::kEntrySize);
  std::memcpy(entry, first, std::strlen(first));
  std::memcpy(entry + block::kEntryTextSize, second, std::strlen(second));
}

TEST(BlockDiff, RegionsAreCountedByEntries) {
  Block empty(kConfigBlockSize, 0);
  Block three = empty;
  // The entries are deliberately identical: entries are counted by position, so equal ones still
  // make three.
  for (int k = 0; k < 3; ++k) PutEntry(three, block::kPhonebookTable, k, "100", "Tanaka");
  // The phone book has a count field besides its entries. None is set for the FDB, so its 4 can
  // come only from the filled entries.
  three[block::kPhonebookCount.offset] = 3;
  for (int k = 0; k < 4; ++k) PutEntry(three, block::kFdbTable, k, "192.168.1.9", "200");
  Block five = three;
  for (int k = 3; k < 5; ++k) PutEntry(five, block::kPhonebookTable, k, "101", "Sato");
  five[block::kPhonebookCount.offset] = 5;
  Block renamed = three;
  // One entry is replaced in each region and the totals stay the same, which gives "1 changed"
  // instead of two totals. The phone book entry differs in its second text, the FDB entry in its
  // first.
  PutEntry(renamed, block::kPhonebookTable, 1, "100", "Suzuki");
  PutEntry(renamed, block::kFdbTable, 3, "192.168.1.8", "200");

  struct Case {
    const Block& before;
    const Block& after;
    UpdateParts parts;
    std::vector<std::string> lines;
    int changed;
  };
  // The last number counts regions that differ, not entries: two added phone book entries make 1,
  // and one changed entry in each region makes 2. A chosen region without changes still has its
  // line but adds 0.
  const Case cases[] = {
      {three,
       five,
       {false, true, true},
       {"phone book: 3 entries -> 5 entries", "FDB: unchanged"},
       1},
      {three,
       renamed,
       {false, true, true},
       {"phone book: 3 entries, 1 changed", "FDB: 4 entries, 1 changed"},
       2},
      {empty, three, {false, false, true}, {"FDB: 0 entries -> 4 entries"}, 1},
      {three, three, {false, true, false}, {"phone book: unchanged"}, 0},
      // Only the chosen parts are compared.
      {three, five, {true, false, false}, {}, 0},
  };
  for (const Case& c : cases) {
    const BlockDiff diff = CompareBlocks(c.before.data(), c.after.data(), c.parts);
    EXPECT_EQ(diff.lines, c.lines);
    EXPECT_EQ(diff.changedSettings, c.changed);
  }
}

TEST(BlockDiff, MacOfTheBlock) {
  Block b(kConfigBlockSize, 0);
  // The MAC is the first six bytes of the block. 0xAB checks for upper-case letters, and 0x00 and
  // 0x01 check that each byte keeps two digits.
  const std::uint8_t mac[6] = {0x00, 0x1A, 0x6C, 0x01, 0xAB, 0x65};
  std::memcpy(b.data(), mac, sizeof mac);
  EXPECT_EQ(BlockMacText(b.data()), "00:1A:6C:01:AB:65");
}

}  // namespace

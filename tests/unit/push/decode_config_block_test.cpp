// The block decoder against the encoder: a row encoded and decoded comes back in the
// templates' words and encodes again to the same block, for every keyword spelling and at the
// ends of every range; a block holding what no file can say is named, never written as if it
// could.
#include "push/decode_config_block.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "config/item_table.h"
#include "config/time_zones.h"
#include "config_row_fixture.h"
#include "push/config_block.h"
#include "push/encode_config_block.h"

namespace {

using Block = std::vector<std::uint8_t>;

// The decoded items as the phone table would hold them after a load (the zone as its name).
PhoneTable::Row AsTableRow(PhoneTable::Row items) {
  // The decoder writes the zone as its number, such as "61", while a table row holds the zone's
  // name, which is the form EncodeConfigRow reads.
  const int zone = std::atoi(items[col::kTimeZone].c_str());
  // A number without a name becomes an empty cell. The encoder refuses an empty zone, so a bad
  // number shows up later as a failed encode and not as a wrong byte.
  items[col::kTimeZone] = TimeZoneName(zone) != nullptr ? TimeZoneName(zone) : "";
  return items;
}

// Each case changes one cell of the good row, encodes it into the pattern block, decodes that
// block and compares all the items. The decoded row is then encoded into a second block, and the
// two blocks' configuration fields must match, so a word that reads well but encodes differently
// is caught too.
TEST(DecodeConfigBlock, GivesBackTheEncodedRowInTheTemplatesWords) {
  struct Case {
    int column;
    std::string cell;     // what the row held
    std::string decoded;  // what the decoder writes for it
  };
  std::vector<Case> cases = {
      {col::kIpAddress, "192.168.001.104", "192.168.1.104"},
      {col::kIpAddress, "10*0*0*9", "10.0.0.9"},
      {col::kPhoneNumber, "123456789012345", "123456789012345"},
      {col::kPhoneNumber, " 1001 ", " 1001 "},
      {col::kDigestId, std::string(32, 'i'), std::string(32, 'i')},
      {col::kDigestPassword, std::string(32, 'p'), std::string(32, 'p')},
      {col::kDigestPassword, "Pa\"ss word", "Pa\"ss word"},
      // A quoted cell holds commas and quotes.
      {col::kDigestPassword, "\"a,b\"", "\"a,b\""},
      {col::kDigestId, "a,b", "a,b"},
      {col::kSubnetMask, "255.255.255.254", "255.255.255.254"},
      {col::kSubnetMask, "128.0.0.0", "128.0.0.0"},
      {col::kDefaultGateway, "192.168.1.254", "192.168.1.254"},
      {col::kPrimaryDns, "null", "NULL"},
      {col::kPrimaryDns, "0.0.0.0", "NULL"},
      {col::kPrimaryDns, "", "NULL"},
      {col::kSecondaryDns, "192.168.1.3", "192.168.1.3"},
      {col::kUseSipServer, "ENABLE", "enable"},
      {col::kUseSipServer, "Disable", "disable"},
      {col::kSipServerAddress, "", ""},
      {col::kSipServerAddress, std::string(40, 's'), std::string(40, 's')},
      {col::kSipServerAddress, "sip.Example.COM", "sip.Example.COM"},
      {col::kSipDomainName, "NULL", "null"},
      {col::kSipDomainName, "", "null"},
      {col::kSipDomainName, "Voip.Lab", "Voip.Lab"},
      {col::kDtmfRelay, "PASSTHROUGH", "Pass Through"},
      {col::kDtmfRelay, "pass through", "Pass Through"},
      {col::kDtmfRelay, "RFC2833", "RFC 2833"},
      {col::kDtmfRelay, "rfc 2833", "RFC 2833"},
      {col::kSipDestPort, "1", "1"},
      {col::kSipListenPort, "65535", "65535"},
      {col::kRtpPort, "5060a", "5060"},
      {col::kRtpTos, "0", "0"},
      {col::kRtpTos, "255", "255"},
      {col::kRingTone, "TONE1", "Tone1"},
      {col::kRingTone, "tone013", "Tone13"},
      {col::kCodec, "G.711U", "G.711u"},
      {col::kCodec, "g.711a", "G.711a"},
      {col::kCodec, "Auto", "auto"},
      {col::kHandsetVolume, "3", "3"},
      {col::kHandsetVolume, "033", "33"},
      {col::kSpeakerVolume, "1", "1"},
      {col::kSpeakerVolume, "15", "15"},
      {col::kVad, "enable", "enable"},
      {col::kVad, "DISABLE", "disable"},
      {col::kAec, "ENABLE", "enable"},
      {col::kAec, "disable", "disable"},
      {col::kNtpServer, "NULL", "NULL"},
      {col::kNtpServer, "0.0.0.0", "NULL"},
      {col::kNtpServer, "1.2.3.4.5", "1.2.3.4"},
      {col::kUseFdb, "YES", "yes"},
      {col::kUseFdb, "no", "no"},
  };
  // Zones count from 1 and the last one is included. The block holds the number less one, so zone
  // 61 is stored as 60 and must come back as "61".
  for (int zone = 1; zone <= kTimeZoneCount; ++zone)
    cases.push_back({col::kTimeZone, TimeZoneName(zone), std::to_string(zone)});

  // The temporary block lives until the end of this statement, long enough for the decoder to read
  // through the bare pointer.
  const DecodedSettings base = DecodeConfigBlock(EncodedPattern(GoodConfigRow()).data());
  {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(kItems[c.column].heading) + " " + c.cell);
      PhoneTable::Row row = GoodConfigRow();
      row[c.column] = c.cell;
      const Block block = EncodedPattern(row);
      const DecodedSettings decoded = DecodeConfigBlock(block.data());
      EXPECT_EQ(decoded.problem, "");
      // Starting from the unchanged row's items and replacing one cell makes the comparison cover
      // the other items too: a case that disturbs a neighbouring field fails here.
      PhoneTable::Row expected = base.items;
      expected[c.column] = c.decoded;
      EXPECT_EQ(decoded.items, expected);
      // The decoded row puts the same block into a phone that holds anything else.
      PhoneTable::Row again = AsTableRow(decoded.items);
      // The decoder leaves these four columns empty, so they are filled from the row that was
      // encoded.
      for (int column : {0, 1, 2, 28}) again[column] = row[column];
      // The second block starts from a different fill than the pattern, so a configuration field
      // that the second encoding failed to write would keep its 0x5A bytes and differ below.
      Block other(kConfigBlockSize, 0x5A);
      // Bytes 0 to 5 belong to the phone and the encoder does not write them, so they are carried
      // over by hand.
      std::memcpy(other.data(), block.data(), 6);
      ASSERT_TRUE(EncodeConfigRow(other.data(), again));
      for (const BlockField& field : kBlockFields) {
        // Fields of other parts are not written by the encoder. They still hold the pattern in one
        // block and 0x5A in the other, so comparing them would fail.
        if (field.part != BlockPart::kConfig) continue;
        EXPECT_EQ(
            0, std::memcmp(other.data() + field.offset, block.data() + field.offset, field.width))
            << field.name;
      }
    }
  }
  // Items the block has no field for are not the decoder's.
  for (int column : {0, 1, 2, 28}) EXPECT_EQ(base.items[column], "");
  // The expected rows are built from base, which is itself decoder output, so one untouched item
  // is held against a literal here.
  EXPECT_EQ(base.items[col::kIpAddress], "192.168.1.104");
}

// Each case bends one field of a good block and compares the whole message. The messages cover
// values the load's check refuses, rows a load would reject, characters a file cannot hold, and
// blocks that a push of their own decoded row would alter.
TEST(DecodeConfigBlock, NamesWhatNoConfigurationFileCanSay) {
  struct Case {
    const char* what;
    std::function<void(Block&)> bend;
    std::string problem;
  };
  // Sets only the field's first byte. The field is captured by reference, so it must outlive the
  // returned function; a temporary BlockField would not do.
  auto byte = [](const BlockField& field, std::uint8_t value) {
    return [&field, value](Block& b) { b[field.offset] = value; };
  };
  // Clears the field before copying, because the good block already holds text: "NULL" laid over
  // "Sip.Example" would otherwise read "NULLExample". The value must not be longer than the field,
  // as nothing checks it.
  auto bytes = [](const BlockField& field, std::string value) {
    return [&field, value](Block& b) {
      std::memset(&b[field.offset], 0, field.width);
      std::memcpy(&b[field.offset], value.data(), value.size());
    };
  };
  // The length is given because a string built from the literal alone would end at its first zero
  // byte and come out empty.
  const std::string quad4 = std::string("\x00\x00\x00\x00", 4);
  // Stored numbers are often shifted from the ones in the messages. Speaker volume is stored plus
  // 18, so 18 reads as 0, 3 as -15 and 34 as 16; ring tone and zone are stored less one, so 13
  // reads as Tone14 and 74 as zone 75. Codec 1 is a value the encoder can write, yet the load's
  // check refuses it, so it is reported as well.
  const Case cases[] = {
      {"codec 2", byte(block::kCodec, 2),
       "item 21 (Codec) holds 2, which the load's check refuses"},
      {"G.729", byte(block::kCodec, 1),
       "item 21 (Codec) holds G.729, which the load's check refuses"},
      {"Tone14", byte(block::kRingTone, 13),
       "item 20 (Ring Tone) holds Tone14, which the load's check refuses"},
      {"handset 2", byte(block::kHandsetVolume, 2),
       "item 22 (Handset volume) holds 2, which the load's check refuses"},
      {"handset 34", byte(block::kHandsetVolume, 34),
       "item 22 (Handset volume) holds 34, which the load's check refuses"},
      {"speaker 0", byte(block::kSpeakerVolume, 18),
       "item 23 (Speaker volume) holds 0, which the load's check refuses"},
      {"speaker below zero", byte(block::kSpeakerVolume, 3),
       "item 23 (Speaker volume) holds -15, which the load's check refuses"},
      {"speaker 16", byte(block::kSpeakerVolume, 34),
       "item 23 (Speaker volume) holds 16, which the load's check refuses"},
      {"zone 75", byte(block::kTimeZone, 74),
       "item 27 (Time zone) holds 75, which the load's check refuses"},
      {"use SIP server 2", byte(block::kUseSipServer, 2),
       "item 12 (Use SIP server) holds 2, which the load's check refuses"},
      {"DTMF 7", byte(block::kDtmfRelay, 7),
       "item 15 (DTMF Relay) holds 7, which the load's check refuses"},
      {"use FDB 255", byte(block::kUseFdb, 255),
       "item 28 (Use FDB) holds 255, which the load's check refuses"},
      {"port 0", bytes(block::kSipDestPort, std::string("\0\0", 2)),
       "item 16 (SIP Dest Port#) holds 0, which the load's check refuses"},
      {"IP 0.0.0.0", bytes(block::kIpAddress, quad4),
       "item 4 (IP address) holds 0.0.0.0, which the load's check refuses"},
      {"IP 127.0.0.1", bytes(block::kIpAddress, std::string("\x7F\x00\x00\x01", 4)),
       "item 4 (IP address) holds 127.0.0.1, which the load's check refuses"},
      {"mask 255.255.255.255", bytes(block::kSubnetMask, "\xFF\xFF\xFF\xFF"),
       "item 8 (Subnet mask) holds 255.255.255.255, which the load's check refuses"},
      {"DNS 240.0.0.1", bytes(block::kSecondaryDns, std::string("\xF0\x00\x00\x01", 4)),
       "item 11 (Secondary DNS) holds 240.0.0.1, which the load's check refuses"},
      {"other voice bits", byte(block::kVoiceFlags, 0x81),
       "a push of the row would change the phone: VAD and AEC byte, other bits: 0x01 -> 0x00"},
      {"SIP domain NULL", bytes(block::kSipDomainName, "NULL"),
       "a push of the row would change the phone: SIP domain name: NULL -> (empty)"},
      {"no phone number", bytes(block::kPhoneNumber, ""),
       "a load would reject the row: Phone#(item5) value empty! pls check config file!"},
      {"line end in the SIP server", bytes(block::kSipServerAddress, "sip\r\n"),
       "item 13 (SIP server IP address) holds a character a configuration file cannot hold"},
      {"forbidden character in the password", bytes(block::kDigestPassword, "se=cret"),
       "a load would reject the row: Digest Authentic Password(item7) include invalid "
       "character like[\\,+,=,%,!,#,@,$]!"},
  };
  const Block good = EncodedPattern(GoodConfigRow());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh copy for each case keeps one bend from showing up in the next.
    Block block = good;
    c.bend(block);
    const DecodedSettings decoded = DecodeConfigBlock(block.data());
    EXPECT_EQ(decoded.problem, c.problem);
    // Both the good password and the bent one end in "cret", so this fails if a message quotes the
    // password.
    EXPECT_EQ(decoded.problem.find("cret"), std::string::npos);
  }
  // Bytes after a text's end are the phone's: the text says what it holds.
  Block tail = good;
  // The count of 6 carries the zero and the "xyz" behind it into the field. Encoding "12" again
  // would clear those bytes, but the decoder must not report that as a change to the phone.
  std::memcpy(&tail[block::kPhoneNumber.offset], "12\0xyz", 6);
  const DecodedSettings decoded = DecodeConfigBlock(tail.data());
  EXPECT_EQ(decoded.problem, "");
  EXPECT_EQ(decoded.items[col::kPhoneNumber], "12");
}

// This is the opposite direction to AsTableRow: the zone's name becomes its number and an empty
// zone stays empty. Other cells keep the table's spelling, so the codec stays "G.711U" here
// although the block decoder would write "G.711u".
TEST(DecodeConfigBlock, TableRowsGoBackToTheFilesWords) {
  PhoneTable::Row row = GoodConfigRow();
  EXPECT_EQ(FileItemsOfTableRow(row)[col::kTimeZone], "61");
  row[col::kTimeZone] = "";  // the load's cell for a zone it does not know
  EXPECT_EQ(FileItemsOfTableRow(row)[col::kTimeZone], "");
  EXPECT_EQ(FileItemsOfTableRow(row)[col::kCodec], "G.711U");
}

}  // namespace

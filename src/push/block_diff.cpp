// CompareBlocks: each settings field decoded as the encoder wrote it, the two regions counted.
#include "push/block_diff.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "config/item_table.h"
#include "config/time_zones.h"
#include "push/block_values.h"
#include "push/config_block.h"

namespace {

// A setting as the compare shows it, from the block and the setting's column.
using Decoder = std::string (*)(const std::uint8_t* block, int column);

std::string Number(long value) { return std::to_string(value); }

std::string Quad(const std::uint8_t* b, int column) {
  return BlockQuadText(b, *ItemBlockField(column));
}
// Four zero bytes are the file's "NULL": no such server.
std::string ServerQuad(const std::uint8_t* b, int column) {
  return BlockQuadIsZero(b, *ItemBlockField(column)) ? "NULL" : Quad(b, column);
}
std::string Value(const std::uint8_t* b, int column) { return Number(BlockItemNumber(b, column)); }
// The field's bytes up to its first zero; a phone's bytes may be anything, so control
// characters never reach a terminal or a report as they are.
std::string Text(const std::uint8_t* b, int column) {
  std::string text = BlockText(b, *ItemBlockField(column));
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return text.empty() ? "(empty)" : text;
}
std::string Keyword(std::span<const ::Keyword> keywords, long code) {
  for (const ::Keyword& k : keywords)
    if (k.code == code) return k.text;
  return Number(code);
}
std::string EnableDisable(const std::uint8_t* b, int column) {
  return Keyword(kEnableDisable, BlockItemNumber(b, column));
}
std::string YesNo(const std::uint8_t* b, int column) {
  return Keyword(kYesNo, BlockItemNumber(b, column));
}
std::string Dtmf(const std::uint8_t* b, int column) {
  const long code = BlockItemNumber(b, column);
  return code == 0 ? "PASSTHROUGH" : code == 1 ? "RFC2833" : Number(code);
}
std::string Codec(const std::uint8_t* b, int column) {
  const long code = BlockItemNumber(b, column);
  if (code == kEncoderOnlyCodec.code) return kEncoderOnlyCodec.text;
  return Keyword(kCodecs, code);
}
std::string RingTone(const std::uint8_t* b, int column) { return "Tone" + Value(b, column); }
std::string TimeZone(const std::uint8_t* b, int column) {
  const long zone = BlockItemNumber(b, column);
  const char* name = TimeZoneName(static_cast<int>(zone));
  return name != nullptr ? name : "zone " + Number(zone);
}
// The bits of the VAD and AEC byte that are neither: the push writes them as zero.
std::string OtherBits(const std::uint8_t* b, int) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", OtherVoiceBits(b));
  return text;
}

struct Setting {
  const BlockField& field;
  int column;  // the item whose heading names the setting; -1: the name below
  Decoder decode;
  const char* name = nullptr;
};

// In the order of the configuration file's items.
const Setting kSettings[] = {
    {block::kIpAddress, col::kIpAddress, Quad},
    {block::kPhoneNumber, col::kPhoneNumber, Text},
    {block::kDigestId, col::kDigestId, Text},
    {block::kDigestPassword, col::kDigestPassword, nullptr},  // never shown
    {block::kSubnetMask, col::kSubnetMask, Quad},
    {block::kDefaultGateway, col::kDefaultGateway, Quad},
    {block::kPrimaryDns, col::kPrimaryDns, ServerQuad},
    {block::kSecondaryDns, col::kSecondaryDns, ServerQuad},
    {block::kUseSipServer, col::kUseSipServer, EnableDisable},
    {block::kSipServerAddress, col::kSipServerAddress, Text},
    {block::kSipDomainName, col::kSipDomainName, Text},
    {block::kDtmfRelay, col::kDtmfRelay, Dtmf},
    {block::kSipDestPort, col::kSipDestPort, Value},
    {block::kSipListenPort, col::kSipListenPort, Value},
    {block::kRtpPort, col::kRtpPort, Value},
    {block::kRtpTos, col::kRtpTos, Value},
    {block::kRingTone, col::kRingTone, RingTone},
    {block::kCodec, col::kCodec, Codec},
    {block::kHandsetVolume, col::kHandsetVolume, Value},
    {block::kSpeakerVolume, col::kSpeakerVolume, Value},
    {block::kVoiceFlags, col::kVad, EnableDisable},
    {block::kVoiceFlags, col::kAec, EnableDisable},
    {block::kVoiceFlags, -1, OtherBits, "VAD and AEC byte, other bits"},
    {block::kNtpServer, col::kNtpServer, ServerQuad},
    {block::kTimeZone, col::kTimeZone, TimeZone},
    {block::kUseFdb, col::kUseFdb, YesNo},
};

bool SameBytes(const std::uint8_t* a, const std::uint8_t* b, const BlockField& field) {
  return std::memcmp(a + field.offset, b + field.offset, field.width) == 0;
}

// How many of a region's 32-byte entries differ.
int ChangedEntries(const std::uint8_t* a, const std::uint8_t* b, const BlockField& region) {
  int changed = 0;
  for (std::size_t at = region.offset; at < region.offset + region.width; at += block::kEntrySize)
    changed += std::memcmp(a + at, b + at, block::kEntrySize) != 0 ? 1 : 0;
  return changed;
}

// The FDB has no count: its entries are the ones that are not all zero.
int UsedEntries(const std::uint8_t* b, const BlockField& region) {
  static const std::uint8_t kEmpty[block::kEntrySize] = {};
  int used = 0;
  for (std::size_t at = region.offset; at < region.offset + region.width; at += block::kEntrySize)
    used += std::memcmp(b + at, kEmpty, block::kEntrySize) != 0 ? 1 : 0;
  return used;
}

std::string Entries(int n) { return Number(n) + (n == 1 ? " entry" : " entries"); }

// "phone book: unchanged", "... 3 entries -> 5 entries" or "... 3 entries, 2 changed".
std::string RegionLine(const char* name, int before, int after, int changedEntries) {
  std::string line = std::string(name) + ": ";
  if (before != after) return line + Entries(before) + " -> " + Entries(after);
  if (changedEntries == 0) return line + "unchanged";
  return line + Entries(before) + ", " + Number(changedEntries) + " changed";
}

}  // namespace

BlockDiff CompareBlocks(const std::uint8_t* before, const std::uint8_t* after,
                        const UpdateParts& parts) {
  BlockDiff diff;
  if (parts.config) {
    for (const Setting& s : kSettings) {
      if (SameBytes(before, after, s.field)) continue;
      const std::string name = s.column >= 0 ? kItems[s.column].heading : s.name;
      std::string line;
      if (s.decode == nullptr) {
        line = name + ": would change";
      } else {
        const std::string was = s.decode(before, s.column);
        const std::string will = s.decode(after, s.column);
        // One byte holds VAD, AEC and the other bits: only the part that changed is listed.
        if (was == will) continue;
        line = name + ": " + was + " -> " + will;
      }
      diff.lines.push_back(line);
      ++diff.changedSettings;
    }
  }
  if (parts.phoneBook) {
    const std::size_t count = block::kPhonebookCount.offset;
    const int changed = ChangedEntries(before, after, block::kPhonebookTable);
    diff.lines.push_back(RegionLine("phone book", before[count], after[count], changed));
    if (changed > 0 || before[count] != after[count]) ++diff.changedSettings;
  }
  if (parts.fdb) {
    const int changed = ChangedEntries(before, after, block::kFdbTable);
    diff.lines.push_back(RegionLine("FDB", UsedEntries(before, block::kFdbTable),
                                    UsedEntries(after, block::kFdbTable), changed));
    if (changed > 0) ++diff.changedSettings;
  }
  return diff;
}

std::string CompareStatusText(const BlockDiff& diff) {
  if (diff.Same()) return "Same as file";
  const int n = diff.changedSettings;
  return "Differs: " + std::to_string(n) + (n == 1 ? " setting" : " settings");
}

std::string BlockMacText(const std::uint8_t* block) {
  char text[18];
  std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", block[0], block[1], block[2],
                block[3], block[4], block[5]);
  return text;
}

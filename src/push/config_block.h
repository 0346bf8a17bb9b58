// The configuration block: the 8192-byte image of one phone's settings that the phone hands
// out in 64 chunks of 128 bytes and takes back the same way. This table names every field the
// tool ever writes; every other byte belongs to the phone and goes back exactly as read.
#pragma once
#include <array>
#include <cstddef>

inline constexpr std::size_t kConfigBlockSize = 8192;
inline constexpr std::size_t kConfigChunkSize = 128;
inline constexpr std::size_t kConfigChunkCount = kConfigBlockSize / kConfigChunkSize;  // 64

// How a field's bytes are laid out.
enum class FieldEncoding {
  kAddress,  // IPv4 address, 4 bytes in network order (first number at the lowest offset)
  kPort,     // 16-bit unsigned, big-endian
  kText,     // bytes as given, left-aligned, zero-filled; a text as long as the field has no 0
  kByte,     // unsigned 8-bit value
  kTable,    // a region of 32-byte entries of two 16-byte texts
};

// The part of an update that writes the field; a part not chosen leaves its fields as read.
enum class BlockPart { kConfig, kPhoneBook, kFdb };

struct BlockField {
  const char* name;
  std::size_t offset;
  std::size_t width;
  FieldEncoding encoding;
  BlockPart part;
};

namespace block {
using enum FieldEncoding;
using enum BlockPart;
// Settings fields, written from the phone's row.
inline constexpr BlockField kIpAddress{"ipAddress", 6, 4, kAddress, kConfig};
inline constexpr BlockField kUseSipServer{"useSipServer", 14, 1, kByte, kConfig};
inline constexpr BlockField kRingTone{"ringTone", 15, 1, kByte, kConfig};
inline constexpr BlockField kPhoneNumber{"phoneNumber", 16, 15, kText, kConfig};
inline constexpr BlockField kSubnetMask{"subnetMask", 32, 4, kAddress, kConfig};
inline constexpr BlockField kDefaultGateway{"defaultGateway", 36, 4, kAddress, kConfig};
inline constexpr BlockField kHandsetVolume{"handsetVolume", 42, 1, kByte, kConfig};
inline constexpr BlockField kVoiceFlags{"voiceFlags", 43, 1, kByte, kConfig};
inline constexpr BlockField kPrimaryDns{"primaryDns", 44, 4, kAddress, kConfig};
inline constexpr BlockField kSpeakerVolume{"speakerVolume", 51, 1, kByte, kConfig};
inline constexpr BlockField kCodec{"codec", 52, 1, kByte, kConfig};
inline constexpr BlockField kSecondaryDns{"secondaryDns", 59, 4, kAddress, kConfig};
inline constexpr BlockField kDtmfRelay{"dtmfRelay", 71, 1, kByte, kConfig};
// The password lies before the identifier although the items come the other way round.
inline constexpr BlockField kDigestPassword{"digestPassword", 110, 32, kText, kConfig};
inline constexpr BlockField kDigestId{"digestId", 142, 32, kText, kConfig};
inline constexpr BlockField kSipListenPort{"sipListenPort", 240, 2, kPort, kConfig};
inline constexpr BlockField kRtpPort{"rtpPort", 244, 2, kPort, kConfig};
inline constexpr BlockField kUseFdb{"useFdb", 251, 1, kByte, kConfig};
inline constexpr BlockField kRtpTos{"rtpTos", 350, 1, kByte, kConfig};
inline constexpr BlockField kSipDestPort{"sipDestPort", 352, 2, kPort, kConfig};
inline constexpr BlockField kTimeZone{"timeZone", 354, 1, kByte, kConfig};
// Right after the time zone, so the NTP address starts at an odd offset.
inline constexpr BlockField kNtpServer{"ntpServer", 355, 4, kAddress, kConfig};
inline constexpr BlockField kSipDomainName{"sipDomainName", 384, 32, kText, kConfig};
// The SIP server goes in as text, not as 4 bytes.
inline constexpr BlockField kSipServerAddress{"sipServerAddress", 416, 40, kText, kConfig};

// Phone book: the count and 20 entries (number, then name).
inline constexpr BlockField kPhonebookCount{"phonebookCount", 103, 1, kByte, kPhoneBook};
inline constexpr BlockField kPhonebookTable{"phonebookTable", 6144, 640, kTable, kPhoneBook};
// FDB: 100 entries (address as dotted text, then number); it has no count.
inline constexpr BlockField kFdbTable{"fdbTable", 512, 3200, kTable, kFdb};

inline constexpr std::size_t kEntrySize = 32;      // one phone-book or FDB entry
inline constexpr std::size_t kEntryTextSize = 16;  // each of its two texts
inline constexpr std::size_t kPhonebookEntries = 20;
inline constexpr std::size_t kFdbEntries = 100;

// Bits of voiceFlags; the others are always written as zero.
inline constexpr unsigned char kVadEnabled = 0x20;
inline constexpr unsigned char kAecEnabled = 0x80;
}  // namespace block

// Every field of the table, in offset order within each part.
inline constexpr std::array<BlockField, 27> kBlockFields = {
    block::kIpAddress,      block::kUseSipServer,   block::kRingTone,      block::kPhoneNumber,
    block::kSubnetMask,     block::kDefaultGateway, block::kHandsetVolume, block::kVoiceFlags,
    block::kPrimaryDns,     block::kSpeakerVolume,  block::kCodec,         block::kSecondaryDns,
    block::kDtmfRelay,      block::kDigestPassword, block::kDigestId,      block::kSipListenPort,
    block::kRtpPort,        block::kUseFdb,         block::kRtpTos,        block::kSipDestPort,
    block::kTimeZone,       block::kNtpServer,      block::kSipDomainName, block::kSipServerAddress,
    block::kPhonebookCount, block::kPhonebookTable, block::kFdbTable,
};

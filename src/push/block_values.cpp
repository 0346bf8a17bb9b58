/*
 * Turns the raw bytes of a configuration block back into the values of its settings items.
 * BlockItemNumber finds an item's field through ItemBlockField and then undoes the encoder's
 * arithmetic for that column, while the address and text readers take the field from their caller.
 * Nothing is kept between calls, and each block pointer must lead to all 8192 bytes.
 */
#include "push/block_values.h"

#include <cstdio>

#include "config/item_table.h"

// The compare and the decoder dereference the result untested for the settings columns, so each of
// those needs its case here.
const BlockField* ItemBlockField(int column) {
  using namespace block;
  switch (column) {
    case col::kIpAddress:
      return &kIpAddress;
    case col::kPhoneNumber:
      return &kPhoneNumber;
    case col::kDigestId:
      return &kDigestId;
    case col::kDigestPassword:
      return &kDigestPassword;
    case col::kSubnetMask:
      return &kSubnetMask;
    case col::kDefaultGateway:
      return &kDefaultGateway;
    case col::kPrimaryDns:
      return &kPrimaryDns;
    case col::kSecondaryDns:
      return &kSecondaryDns;
    case col::kUseSipServer:
      return &kUseSipServer;
    case col::kSipServerAddress:
      return &kSipServerAddress;
    case col::kSipDomainName:
      return &kSipDomainName;
    case col::kDtmfRelay:
      return &kDtmfRelay;
    case col::kSipDestPort:
      return &kSipDestPort;
    case col::kSipListenPort:
      return &kSipListenPort;
    case col::kRtpPort:
      return &kRtpPort;
    case col::kRtpTos:
      return &kRtpTos;
    case col::kRingTone:
      return &kRingTone;
    case col::kCodec:
      return &kCodec;
    case col::kHandsetVolume:
      return &kHandsetVolume;
    case col::kSpeakerVolume:
      return &kSpeakerVolume;
    // VAD and AEC share one byte; BlockItemNumber tells them apart by bit.
    case col::kVad:
      return &kVoiceFlags;
    case col::kAec:
      return &kVoiceFlags;
    case col::kNtpServer:
      return &kNtpServer;
    case col::kTimeZone:
      return &kTimeZone;
    case col::kUseFdb:
      return &kUseFdb;
    default:
      return nullptr;
  }
}

std::array<int, 4> BlockQuad(const std::uint8_t* block, const BlockField& field) {
  const std::uint8_t* f = block + field.offset;
  return {f[0], f[1], f[2], f[3]};
}

std::string BlockQuadText(const std::uint8_t* block, const BlockField& field) {
  const std::array<int, 4> n = BlockQuad(block, field);
  char text[16];
  std::snprintf(text, sizeof text, "%d.%d.%d.%d", n[0], n[1], n[2], n[3]);
  return text;
}

bool BlockQuadIsZero(const std::uint8_t* block, const BlockField& field) {
  const std::uint8_t* f = block + field.offset;
  return (f[0] | f[1] | f[2] | f[3]) == 0;
}

std::string BlockText(const std::uint8_t* block, const BlockField& field) {
  const char* f = reinterpret_cast<const char*>(block + field.offset);
  // A text that fills its field has no zero byte, so the width must end the scan before the next
  // field.
  std::size_t length = 0;
  while (length < field.width && f[length] != '\0') ++length;
  return std::string(f, length);
}

long BlockItemNumber(const std::uint8_t* block, int column) {
  const BlockField* field = ItemBlockField(column);
  if (field == nullptr) return 0;
  const std::uint8_t* f = block + field->offset;
  switch (column) {
    case col::kSipDestPort:
    case col::kSipListenPort:
    case col::kRtpPort:
      // High byte first: 0x13 0xC4 is 5060.
      return f[0] << 8 | f[1];
    case col::kRingTone:
    case col::kTimeZone:
      // Byte 0 is number 1, and 255 gives 256 without wrapping.
      return f[0] + 1L;
    case col::kSpeakerVolume:
      // A byte of 20 is volume 2; one below 18 comes out negative.
      return f[0] - 18L;
    case col::kVad:
      return (f[0] & block::kVadEnabled) != 0 ? 1 : 0;
    case col::kAec:
      return (f[0] & block::kAecEnabled) != 0 ? 1 : 0;
    case col::kUseSipServer:
    case col::kDtmfRelay:
    case col::kRtpTos:
    case col::kCodec:
    case col::kHandsetVolume:
    case col::kUseFdb:
      return f[0];
    default:
      // Text and address items end here: the decoder asks for a number before it looks at the
      // column.
      return 0;
  }
}

unsigned OtherVoiceBits(const std::uint8_t* block) {
  // 0xA1 gives 0x01: both flags are masked out and the stray bit stays.
  return block[block::kVoiceFlags.offset] & ~(block::kVadEnabled | block::kAecEnabled) & 0xFFu;
}

// The block encoder: checks each item it converts and writes the settings fields.
#include "push/encode_config_block.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "config/item_table.h"
#include "config/time_zones.h"
#include "config/validators.h"
#include "push/config_block.h"

namespace {

void PutByte(std::uint8_t* block, const BlockField& field, unsigned value) {
  block[field.offset] = static_cast<std::uint8_t>(value);
}

void PutPort(std::uint8_t* block, const BlockField& field, long long port) {
  block[field.offset] = static_cast<std::uint8_t>((port >> 8) & 0xFF);
  block[field.offset + 1] = static_cast<std::uint8_t>(port & 0xFF);
}

// The text from the field's first byte, the rest zero; callers have checked the length.
void PutText(std::uint8_t* block, const BlockField& field, std::string_view text) {
  std::memset(block + field.offset, 0, field.width);
  std::memcpy(block + field.offset, text.data(), std::min(text.size(), field.width));
}

void PutZeros(std::uint8_t* block, const BlockField& field) {
  std::memset(block + field.offset, 0, field.width);
}

void PutNumbers(std::uint8_t* block, const BlockField& field, const std::array<int, 4>& n) {
  for (std::size_t i = 0; i < 4; ++i) block[field.offset + i] = static_cast<std::uint8_t>(n[i]);
}

// A checked dotted quad goes in as its own four numbers; nothing else is ever resolved, so a
// text the check has not seen can never reach the phone.
bool PutQuad(std::uint8_t* block, const BlockField& field, std::string_view text) {
  std::array<int, 4> numbers{};
  if (!ParseDottedQuad(text, &numbers)) return false;
  PutNumbers(block, field, numbers);
  return true;
}

bool IsNoServer(std::string_view text) {
  const std::string upper = UpperCopy(text);
  return text.empty() || upper == "NULL" || upper == "0.0.0.0";
}

// A checked server address: none at all gives four zero bytes.
bool PutServer(std::uint8_t* block, const BlockField& field, std::string_view text) {
  if (IsNoServer(text)) {
    PutZeros(block, field);
    return true;
  }
  return PutQuad(block, field, text);
}

// One step per item, in column order; the item table names each item's step. Every step
// looks at its own item last, so `examined` names the item that refused when a step fails.
bool EncodeRow(std::uint8_t* block, const PhoneTable::Row& row, int& examined) {
  using namespace block;
  auto cell = [&row, &examined](int column) -> std::string_view {
    examined = column;
    return row[column];
  };
  // The load's value check of the item, repeated: a row that failed it stays in the table.
  auto ok = [&row, &examined](int column) {
    examined = column;
    return ItemValueOk(column, row[column]);
  };
  auto fits = [&row, &examined](int column) {
    examined = column;
    return CheckMaxLength(row[column], kItems[column].maxLength);
  };

  // Steps 1 to 4.
  if (!ok(col::kIpAddress) || !PutQuad(block, kIpAddress, cell(col::kIpAddress))) return false;
  if (!fits(col::kPhoneNumber)) return false;
  PutText(block, kPhoneNumber, cell(col::kPhoneNumber));
  if (!fits(col::kDigestId)) return false;
  PutText(block, kDigestId, cell(col::kDigestId));
  if (!fits(col::kDigestPassword)) return false;
  PutText(block, kDigestPassword, cell(col::kDigestPassword));

  // Steps 5 to 8.
  if (!ok(col::kSubnetMask) || !PutQuad(block, kSubnetMask, cell(col::kSubnetMask))) return false;
  if (!ok(col::kDefaultGateway) || !PutQuad(block, kDefaultGateway, cell(col::kDefaultGateway)))
    return false;
  if (!ok(col::kPrimaryDns) || !PutServer(block, kPrimaryDns, cell(col::kPrimaryDns))) return false;
  if (!ok(col::kSecondaryDns) || !PutServer(block, kSecondaryDns, cell(col::kSecondaryDns)))
    return false;

  // Step 9.
  const int useSipServer = KeywordCode(kEnableDisable, cell(col::kUseSipServer));
  if (useSipServer < 0) return false;
  PutByte(block, kUseSipServer, static_cast<unsigned>(useSipServer));

  // Step 10. An empty server address means none, whatever item 12 says.
  if (cell(col::kSipServerAddress).empty()) {
    PutZeros(block, kSipServerAddress);
  } else {
    if (!fits(col::kSipServerAddress)) return false;
    PutText(block, kSipServerAddress, cell(col::kSipServerAddress));
  }

  // Step 11.
  if (cell(col::kSipDomainName).empty() || UpperCopy(cell(col::kSipDomainName)) == "NULL") {
    PutZeros(block, kSipDomainName);
  } else {
    if (!fits(col::kSipDomainName)) return false;
    PutText(block, kSipDomainName, cell(col::kSipDomainName));
  }

  // Step 12.
  const int dtmf = KeywordCode(kDtmfModes, cell(col::kDtmfRelay));
  if (dtmf < 0) return false;
  PutByte(block, kDtmfRelay, static_cast<unsigned>(dtmf));

  // Steps 13 to 15.
  const std::pair<int, BlockField> ports[] = {{col::kSipDestPort, kSipDestPort},
                                              {col::kSipListenPort, kSipListenPort},
                                              {col::kRtpPort, kRtpPort}};
  for (const auto& [column, field] : ports) {
    if (!ok(column)) return false;
    PutPort(block, field, DecimalValue(cell(column)));
  }

  // Step 16.
  if (!ok(col::kRtpTos)) return false;
  PutByte(block, kRtpTos, static_cast<unsigned>(DecimalValue(cell(col::kRtpTos))));

  // Step 17: the check has seen the prefix and the tone's number after it.
  if (!ok(col::kRingTone)) return false;
  const long long tone = DecimalValue(cell(col::kRingTone).substr(kRingTonePrefix.size()));
  PutByte(block, kRingTone, static_cast<unsigned>(tone - 1));

  // Step 18.
  int codec = KeywordCode(kCodecs, cell(col::kCodec));
  if (codec < 0) codec = KeywordCode({&kEncoderOnlyCodec, 1}, cell(col::kCodec));
  if (codec < 0) return false;
  PutByte(block, kCodec, static_cast<unsigned>(codec));

  // Steps 19 and 20.
  if (!ok(col::kHandsetVolume)) return false;
  PutByte(block, kHandsetVolume, static_cast<unsigned>(DecimalValue(cell(col::kHandsetVolume))));
  if (!ok(col::kSpeakerVolume)) return false;
  PutByte(block, kSpeakerVolume,
          static_cast<unsigned>(DecimalValue(cell(col::kSpeakerVolume)) + 18));

  // Steps 21 and 22. Built from VAD and AEC alone: whatever else the phone had in this byte
  // is cleared.
  const int vad = KeywordCode(kEnableDisable, cell(col::kVad));
  if (vad < 0) return false;
  const int aec = KeywordCode(kEnableDisable, cell(col::kAec));
  if (aec < 0) return false;
  PutByte(block, kVoiceFlags, (vad ? kVadEnabled : 0u) | (aec ? kAecEnabled : 0u));

  // Step 23.
  if (!ok(col::kNtpServer)) return false;
  if (IsNoServer(cell(col::kNtpServer))) {
    PutZeros(block, kNtpServer);
  } else {
    // Only the first four numbers of the NTP text are examined, and those are what goes in.
    std::array<int, 4> numbers{};
    CheckDottedQuad(cell(col::kNtpServer), &numbers);
    PutNumbers(block, kNtpServer, numbers);
  }

  // Step 24. The cell holds the zone's name; a name the table does not know leaves the
  // phone's zone.
  if (!ok(col::kTimeZone)) return false;
  const int zone = TimeZoneNumber(cell(col::kTimeZone));
  if (zone > 0) PutByte(block, kTimeZone, static_cast<unsigned>(zone - 1));

  // Step 25.
  const int useFdb = KeywordCode(kYesNo, cell(col::kUseFdb));
  if (useFdb < 0) return false;
  PutByte(block, kUseFdb, static_cast<unsigned>(useFdb));
  return true;
}

}  // namespace

bool EncodeConfigRow(std::uint8_t* block, const PhoneTable::Row& row, int* refusedColumn) {
  int examined = -1;
  const bool encoded = EncodeRow(block, row, examined);
  if (refusedColumn) *refusedColumn = encoded ? -1 : examined;
  return encoded;
}

// The block encoder: checks each item it converts and writes the settings fields.
#include "push/encode_config_block.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "config/time_zones.h"
#include "config/validators.h"
#include "globals/telvira_globals.h"
#include "push/config_block.h"

namespace {

// Column of item n of the phone record.
constexpr int Col(int item) { return item - 1; }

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

bool PutDns(std::uint8_t* block, const BlockField& field, std::string_view text) {
  if (IsNoServer(text)) {
    PutZeros(block, field);
    return true;
  }
  return CheckHostAddress(text) && PutQuad(block, field, text);
}

// ENABLE / DISABLE, in any case; -1 for anything else.
int EnableValue(std::string_view text) {
  const std::string upper = UpperCopy(text);
  if (upper == "ENABLE") return 1;
  if (upper == "DISABLE") return 0;
  return -1;
}

bool PutPortItem(std::uint8_t* block, const BlockField& field, std::string_view text) {
  const long long port = DecimalValue(text);
  if (!CheckPortNumber(port)) return false;
  PutPort(block, field, port);
  return true;
}

}  // namespace

bool EncodeConfigRow(std::uint8_t* block, const PhoneTable::Row& row) {
  using namespace block;
  auto cell = [&row](int item) -> std::string_view { return row[Col(item)]; };

  if (!CheckHostAddress(cell(4)) || !PutQuad(block, kIpAddress, cell(4))) return false;

  if (!CheckMaxLength(cell(5), 15)) return false;
  PutText(block, kPhoneNumber, cell(5));
  if (!CheckMaxLength(cell(6), 32)) return false;
  PutText(block, kDigestId, cell(6));
  if (!CheckMaxLength(cell(7), 32)) return false;
  PutText(block, kDigestPassword, cell(7));

  if (!CheckSubnetMask(cell(8)) || !PutQuad(block, kSubnetMask, cell(8))) return false;
  if (!CheckHostAddress(cell(9)) || !PutQuad(block, kDefaultGateway, cell(9))) return false;
  if (!PutDns(block, kPrimaryDns, cell(10))) return false;
  if (!PutDns(block, kSecondaryDns, cell(11))) return false;

  const int useSipServer = EnableValue(cell(12));
  if (useSipServer < 0) return false;
  PutByte(block, kUseSipServer, static_cast<unsigned>(useSipServer));

  // An empty server address means none, whatever item 12 says.
  if (cell(13).empty()) {
    PutZeros(block, kSipServerAddress);
  } else {
    if (!CheckMaxLength(cell(13), 40)) return false;
    PutText(block, kSipServerAddress, cell(13));
  }

  if (cell(14).empty() || UpperCopy(cell(14)) == "NULL") {
    PutZeros(block, kSipDomainName);
  } else {
    if (!CheckMaxLength(cell(14), 32)) return false;
    PutText(block, kSipDomainName, cell(14));
  }

  const std::string dtmf = UpperCopy(cell(15));
  if (dtmf == "PASSTHROUGH" || dtmf == "PASS THROUGH") {
    PutByte(block, kDtmfRelay, 0);
  } else if (dtmf == "RFC2833" || dtmf == "RFC 2833") {
    PutByte(block, kDtmfRelay, 1);
  } else {
    return false;
  }

  if (!PutPortItem(block, kSipDestPort, cell(16))) return false;
  if (!PutPortItem(block, kSipListenPort, cell(17))) return false;
  if (!PutPortItem(block, kRtpPort, cell(18))) return false;

  if (!CheckDigits(cell(19), 3) || !CheckAtMost(cell(19), 255)) return false;
  PutByte(block, kRtpTos, static_cast<unsigned>(DecimalValue(cell(19))));

  const std::string tone = UpperCopy(cell(20));
  if (tone.compare(0, 4, "TONE") != 0) return false;
  const std::string_view toneNumber = std::string_view(tone).substr(4);
  if (!CheckDigits(toneNumber, 3) || !CheckRange(toneNumber, 1, 13)) return false;
  PutByte(block, kRingTone, static_cast<unsigned>(DecimalValue(toneNumber) - 1));

  const std::string codec = UpperCopy(cell(21));
  if (codec == "G.729") {
    PutByte(block, kCodec, 1);
  } else if (codec == "G.711U") {
    PutByte(block, kCodec, 3);
  } else if (codec == "G.711A") {
    PutByte(block, kCodec, 4);
  } else if (codec == "AUTO") {
    PutByte(block, kCodec, 5);
  } else {
    return false;
  }

  if (!CheckDigits(cell(22), -1) || !CheckRange(cell(22), 3, 33)) return false;
  PutByte(block, kHandsetVolume, static_cast<unsigned>(DecimalValue(cell(22))));
  if (!CheckDigits(cell(23), -1) || !CheckRange(cell(23), 1, 15)) return false;
  PutByte(block, kSpeakerVolume, static_cast<unsigned>(DecimalValue(cell(23)) + 18));

  // Built from VAD and AEC alone: whatever else the phone had in this byte is cleared.
  const int vad = EnableValue(cell(24));
  if (vad < 0) return false;
  const int aec = EnableValue(cell(25));
  if (aec < 0) return false;
  PutByte(block, kVoiceFlags, (vad ? kVadEnabled : 0u) | (aec ? kAecEnabled : 0u));

  if (IsNoServer(cell(26))) {
    PutZeros(block, kNtpServer);
  } else {
    // Only the first four numbers of the NTP text are examined, and those are what goes in.
    std::array<int, 4> numbers{};
    if (!CheckDottedQuad(cell(26), &numbers)) return false;
    PutNumbers(block, kNtpServer, numbers);
  }

  // The cell holds the zone's name; a name the table does not know leaves the phone's zone.
  if (cell(27).empty()) return false;
  const int zone = TimeZoneNumber(cell(27));
  if (zone > 0) PutByte(block, kTimeZone, static_cast<unsigned>(zone - 1));

  const std::string useFdb = UpperCopy(cell(28));
  if (useFdb == "YES") {
    PutByte(block, kUseFdb, 1);
  } else if (useFdb == "NO") {
    PutByte(block, kUseFdb, 0);
  } else {
    return false;
  }
  return true;
}

bool EncodeConfigBlock(std::uint8_t* block, int row) {
  if (row < 0 || row >= phoneTable.RowCount()) return false;
  return EncodeConfigRow(block, phoneTable.GetRow(row));
}

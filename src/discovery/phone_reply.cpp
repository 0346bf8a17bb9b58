#include "discovery/phone_reply.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr std::size_t kAddressAt = 0;
constexpr std::size_t kMacAt = 4;
constexpr std::size_t kTypeVersionAt = 10;
constexpr std::size_t kTypeVersionSize = 30;
constexpr std::size_t kPhoneNumberAt = 40;
constexpr std::size_t kPhoneNumberSize = 20;
constexpr std::size_t kIpTypeAt = 60;

// A reply is a stranger's: its texts are shown and written with every control character (a
// terminal escape, a line end) as "?". Bytes of 0x80 and up are the phones' CP932 and stay.
std::string WithoutControls(std::string text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return text;
}

std::string FieldText(const unsigned char* field, std::size_t size) {
  const void* zero = std::memchr(field, 0, size);
  const std::size_t len = zero ? static_cast<const unsigned char*>(zero) - field : size;
  return WithoutControls(std::string(reinterpret_cast<const char*>(field), len));
}

}  // namespace

std::string ReplyCellText(std::string_view text) {
  std::string cell = WithoutControls(std::string(text));
  // A spreadsheet runs a cell that starts with = or @ (or + or - before anything but a digit)
  // as a formula; a leading apostrophe makes it text.
  const bool formula =
      !cell.empty() &&
      (cell[0] == '=' || cell[0] == '@' ||
       ((cell[0] == '+' || cell[0] == '-') && (cell.size() < 2 || cell[1] < '0' || cell[1] > '9')));
  return formula ? "'" + cell : cell;
}

std::string_view IpTypeText(std::uint8_t code) {
  switch (code) {
    case 0:
      return "static";
    case 1:
      return "dhcp";
    case 2:
      return "pppoe";
    case 3:
      return "modem";
    default:
      return {};
  }
}

std::optional<PhoneRow> DecodePhoneReply(const char* data, std::size_t len,
                                         std::uint32_t senderNetworkOrder) {
  if (data == nullptr || len < kReplyMinSize) return std::nullopt;
  const auto* b = reinterpret_cast<const unsigned char*>(data);
  std::uint32_t carried = 0;
  std::memcpy(&carried, b + kAddressAt, 4);  // first octet first, as the address field holds it
  if (carried != senderNetworkOrder) return std::nullopt;

  char text[32];
  PhoneRow row;
  std::snprintf(text, sizeof text, "%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
  row.ipAddress = text;
  const unsigned char* m = b + kMacAt;
  std::snprintf(text, sizeof text, "%02x-%02x-%02x-%02x-%02x-%02x", m[0], m[1], m[2], m[3], m[4],
                m[5]);
  row.mac = text;
  row.typeVersion = FieldText(b + kTypeVersionAt, kTypeVersionSize);
  row.phoneNumber = FieldText(b + kPhoneNumberAt, kPhoneNumberSize);
  row.ipType = std::string(IpTypeText(b[kIpTypeAt]));
  return row;
}

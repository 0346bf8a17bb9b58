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

std::string FieldText(const unsigned char* field, std::size_t size) {
  const void* zero = std::memchr(field, 0, size);
  const std::size_t len = zero ? static_cast<const unsigned char*>(zero) - field : size;
  return std::string(reinterpret_cast<const char*>(field), len);
}

}  // namespace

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

// The phones' discovery datagrams: the probe the tool sends and the decoding of a reply into
// the five texts of a Phone List row. Stateless; any thread.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The probe: 13 ASCII bytes, no terminating zero, to 224.1.2.5 port 1025.
inline constexpr std::string_view kDiscoveryProbe = "Hello, world!";
inline constexpr std::uint32_t kDiscoveryGroup = 0xE0010205;  // 224.1.2.5, host order
inline constexpr std::uint16_t kProbePort = 1025;
inline constexpr std::uint16_t kReplyPort = 1030;
// The listener's remote address only selects unicast mode; it never sends.
inline constexpr std::uint32_t kListenerRemote = 0xC0A80101;  // 192.168.1.1
inline constexpr std::uint32_t kReplyReceiveSize = 1400;

// A reply: address 0-3, MAC 4-9, type and version text 10 (30 bytes), phone number text 40
// (20 bytes), IP type code 60; the rest is not read.
inline constexpr std::size_t kReplyMinSize = 61;

struct PhoneRow {
  std::string ipAddress;    // "%d.%d.%d.%d"
  std::string mac;          // "%02x-%02x-%02x-%02x-%02x-%02x"
  std::string typeVersion;  // the text at offset 10
  std::string ipType;       // "static", "dhcp", "pppoe", "modem" or empty
  std::string phoneNumber;  // the text at offset 40
  bool operator==(const PhoneRow&) const = default;
};

// The text for an IP type code; empty for a code without one.
std::string_view IpTypeText(std::uint8_t code);

// A reply's text as a cell of a file the tool writes: control characters as "?", and one that
// a spreadsheet would take for a formula (starting with = or @, or + or - before anything but a
// digit) behind an apostrophe. The writer quotes commas and quotes.
std::string ReplyCellText(std::string_view text);

// The row a reply gives. Nothing when the datagram is shorter than a reply or when its sender
// (network order) is not the address the reply carries: a phone answers from its own address,
// and a reply that claims another phone's must not take that phone's row. Texts end at their
// first zero or at the end of their field.
std::optional<PhoneRow> DecodePhoneReply(const char* data, std::size_t len,
                                         std::uint32_t senderNetworkOrder);

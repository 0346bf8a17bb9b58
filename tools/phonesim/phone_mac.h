// A simulated phone's one MAC address, from its IPv4 address (host order): the vendor prefix
// 00:1f:c6 and the address's last three bytes, so 192.168.1.101 is 00:1f:c6:a8:01:65. Its
// block keeps these bytes and its discovery reply carries them.
#pragma once
#include <array>
#include <cstdint>

namespace phonesim {

inline std::array<std::uint8_t, 6> PhoneMac(std::uint32_t address) {
  return {0x00,
          0x1f,
          0xc6,
          static_cast<std::uint8_t>(address >> 16),
          static_cast<std::uint8_t>(address >> 8),
          static_cast<std::uint8_t>(address)};
}

}  // namespace phonesim

// A factory-fresh block for one phone. The field offsets are those the tool patches; the phone
// book and FDB regions start empty, as on a phone that never received them.
#include "block_seed.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "phone_mac.h"

namespace phonesim {

namespace {

// splitmix64: tiny, good enough, and the same on every machine.
struct SeededBytes {
  std::uint64_t state;
  std::uint64_t Next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
};

void PutAddress(Block& b, std::size_t offset, std::uint32_t address) {
  b[offset] = static_cast<std::uint8_t>(address >> 24);
  b[offset + 1] = static_cast<std::uint8_t>(address >> 16);
  b[offset + 2] = static_cast<std::uint8_t>(address >> 8);
  b[offset + 3] = static_cast<std::uint8_t>(address);
}

void PutPort(Block& b, std::size_t offset, unsigned port) {
  b[offset] = static_cast<std::uint8_t>(port >> 8);
  b[offset + 1] = static_cast<std::uint8_t>(port);
}

// Left-aligned, zero-filled to the field's width.
void PutText(Block& b, std::size_t offset, std::size_t width, const std::string& text) {
  std::memset(&b[offset], 0, width);
  std::memcpy(&b[offset], text.data(), text.size() < width ? text.size() : width);
}

std::string Quad(std::uint32_t a) {
  char text[16];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", a >> 24, (a >> 16) & 255u, (a >> 8) & 255u,
                a & 255u);
  return text;
}

}  // namespace

Block MakeSeedBlock(std::uint32_t address) {
  Block b{};
  SeededBytes rng{0x4F5256CA11ull ^ (static_cast<std::uint64_t>(address) << 16)};
  for (std::size_t i = 0; i < b.size(); i += 8) {
    const std::uint64_t r = rng.Next();
    for (std::size_t k = 0; k < 8; ++k) b[i + k] = static_cast<std::uint8_t>(r >> (8 * k));
  }

  const std::uint32_t gateway = (address & 0xFFFFFF00u) | 1u;
  const unsigned host = address & 255u;
  const std::uint64_t secret = rng.Next();

  // Bytes 0-5 belong to the phone; it keeps its MAC address there. Its first byte is never
  // 's', so a write whose first chunk is this block never looks like a read request.
  const std::array<std::uint8_t, 6> mac = PhoneMac(address);
  std::copy(mac.begin(), mac.end(), b.begin());

  PutAddress(b, 6, address);                                      // ipAddress
  b[14] = 1;                                                      // useSipServer: ENABLE
  b[15] = static_cast<std::uint8_t>(host % 13);                   // ringTone
  PutText(b, 16, 15, "2" + std::to_string(100 + host));           // phoneNumber
  PutAddress(b, 32, 0xFFFFFF00u);                                 // subnetMask
  PutAddress(b, 36, gateway);                                     // defaultGateway
  b[42] = 23;                                                     // handsetVolume
  b[43] = 0xA0;                                                   // voiceFlags: VAD and AEC
  PutAddress(b, 44, gateway);                                     // primaryDns
  b[51] = 18 + 11;                                                // speakerVolume 11
  b[52] = 5;                                                      // codec: AUTO
  PutAddress(b, 59, 0);                                           // secondaryDns: none
  b[71] = 1;                                                      // dtmfRelay: RFC 2833
  b[103] = 0;                                                     // phonebookCount
  PutText(b, 110, 32, std::to_string(100000 + secret % 900000));  // digestPassword
  PutText(b, 142, 32, "2" + std::to_string(100 + host));          // digestId
  PutPort(b, 240, 5060);                                          // sipListenPort
  PutPort(b, 244, 10000);                                         // rtpPort
  b[251] = 0;                                                     // useFdb: NO
  b[350] = 0xB8;                                                  // rtpTos
  PutPort(b, 352, 5060);                                          // sipDestPort
  b[354] = 60;                                                    // timeZone index
  PutAddress(b, 355, gateway);                                    // ntpServer
  PutText(b, 384, 32, "orvo.lab");                                // sipDomainName
  PutText(b, 416, 40, Quad(gateway));                             // sipServerAddress

  std::memset(&b[512], 0, 3200);  // fdbTable
  std::memset(&b[6144], 0, 640);  // phonebookTable
  return b;
}

}  // namespace phonesim

// The two variants of the link that the two programs build: Telvira's (data buffers of 1536
// bytes) and Loadmule's (buffers of 180 bytes, and the loader's own phone address). Telvira is the
// variant until a program selects the loader's. Set at start-up, before any link exists; read by
// any thread.
#pragma once
#include <cstddef>
#include <cstdint>

enum class LinkVariant { kTelvira, kLoadmule };

// Where a link connects: handed to the link by the run that opens it, in the process, so that
// no other process of the same user (which shares the per-user settings) can redirect it.
struct LinkPeer {
  std::uint32_t hostOrderAddress = 0;  // first octet in the most significant byte
  std::uint16_t port = 0;
};

inline constexpr std::size_t kTelviraDataBufferSize = 1536;
inline constexpr std::size_t kLoadmuleDataBufferSize = 180;
inline constexpr std::uint16_t kPhonePort = 8739;
inline constexpr std::uint32_t kDefaultPeerAddress = 0xC0A80101;  // 192.168.1.1, host order

// Makes this process's links the loader's, connecting to hostOrderAddress (first octet in the
// most significant byte) on port 8739.
void SetLinkVariantLoader(std::uint32_t hostOrderAddress);
// Back to Telvira's variant (the default).
void SetLinkVariantTelvira();

LinkVariant GetLinkVariant();
std::uint32_t LoaderPeerAddress();  // host order

// Capacity of each send request's and each receive's data buffer; a receive reads one byte less.
std::size_t LinkDataBufferSize();

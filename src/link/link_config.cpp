/*
 * Holds the process's link variant and loader peer, and picks the data buffer size by variant.
 */
#include "link/link_config.h"

#include <atomic>

namespace {
std::atomic<LinkVariant> gVariant{LinkVariant::kTelvira};
std::atomic<std::uint32_t> gLoaderPeer{0};
}  // namespace

void SetLinkVariantLoader(std::uint32_t hostOrderAddress) {
  // Stored before the variant, so a thread that sees kLoadmule finds the address set.
  gLoaderPeer = hostOrderAddress;
  gVariant = LinkVariant::kLoadmule;
}

void SetLinkVariantTelvira() { gVariant = LinkVariant::kTelvira; }

LinkVariant GetLinkVariant() { return gVariant; }

std::uint32_t LoaderPeerAddress() { return gLoaderPeer; }

std::size_t LinkDataBufferSize() {
  return gVariant == LinkVariant::kLoadmule ? kLoadmuleDataBufferSize : kTelviraDataBufferSize;
}

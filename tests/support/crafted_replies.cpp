/*
 * Sends hand-made discovery replies over one UDP socket, each index with a sender address of its
 * own. SendAll drives Send in batches and moves on only when the caller's listed predicate accepts
 * the end of the batch, so the listener sets the pace.
 */
#include "support/crafted_replies.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "discovery/phone_reply.h"
#include "phonesim/send_from.h"

namespace {
constexpr std::uint32_t kFirstSender = 0x7F010000;  // 127.1.0.0
constexpr std::uint32_t kBatch = 1000;
}  // namespace

CraftedReplies::CraftedReplies(std::uint32_t to) : fd_(socket(AF_INET, SOCK_DGRAM, 0)), to_(to) {}

CraftedReplies::~CraftedReplies() {
  if (fd_ >= 0) close(fd_);
}

bool CraftedReplies::Send(std::uint32_t index) {
  // Converted to network order once, then used both as the source address and as the reply's first
  // four bytes; index 256 gives 127.1.1.0.
  const std::uint32_t from = htonl(kFirstSender + index);
  unsigned char reply[kReplyMinSize] = {};
  std::memcpy(reply, &from, 4);
  std::memcpy(reply + 10, "X", 2);
  std::memcpy(reply + 40, "1", 2);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(kReplyPort);
  to.sin_addr.s_addr = htonl(to_);
  return fd_ >= 0 && phonesim::SendFrom(fd_, to, from, reply, sizeof reply) ==
                         static_cast<ssize_t>(sizeof reply);
}

bool CraftedReplies::SendAll(std::uint32_t count,
                             const std::function<bool(std::uint32_t sent)>& listed,
                             const std::function<bool(const std::function<bool()>&)>& waitUntil) {
  for (std::uint32_t at = 0; at < count; at += kBatch) {
    // The last batch may be short: a count of 2500 gives ends 1000, 2000 and 2500.
    const std::uint32_t end = std::min(at + kBatch, count);
    bool done = false;
    for (int tries = 0; tries < 20 && !done; ++tries) {
      for (std::uint32_t i = at; i < end; ++i)
        if (!Send(i)) return false;
      done = waitUntil([&] { return listed(end); });
    }
    if (!done) return false;
  }
  return true;
}

// Discovery replies a test makes up: each from a loopback address of its own (a reply must
// carry its sender's address), as a flood of strangers on the LAN would send them.
#pragma once
#include <cstdint>
#include <functional>

class CraftedReplies {
 public:
  // Replies go to port 1030 of address (host order).
  explicit CraftedReplies(std::uint32_t to);
  ~CraftedReplies();
  CraftedReplies(const CraftedReplies&) = delete;
  CraftedReplies& operator=(const CraftedReplies&) = delete;

  // One reply from 127.1.0.0 + index; false when it could not be sent.
  bool Send(std::uint32_t index);
  // Replies 0 .. count - 1 in batches; each batch is sent again until listed(end of batch)
  // holds (a burst may overrun the listener's buffer), waiting with waitUntil. False when a
  // batch is still not listed after several tries.
  bool SendAll(std::uint32_t count, const std::function<bool(std::uint32_t sent)>& listed,
               const std::function<bool(const std::function<bool()>&)>& waitUntil);

 private:
  int fd_ = -1;
  std::uint32_t to_;
};

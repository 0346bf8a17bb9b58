// What a client sends to a simulated phone's configuration port, as phonesim's request parser
// takes it. The first byte chooses the phone (silent, not acknowledging the commit, without a
// stored block, failing to store); the rest is cut into receives, each a length byte and up to
// 254 bytes (255: the rest of the input as one receive).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "session_protocol.h"

namespace {

class FuzzPhone : public phonesim::SessionHost {
 public:
  FuzzPhone(bool hasBlock, bool canStore) : hasBlock_(hasBlock), canStore_(canStore) {}
  bool LoadBlock(phonesim::Block& block) override {
    if (hasBlock_) block = phonesim::MakeSeedBlock(0xC0A80165);
    return hasBlock_;
  }
  bool StoreBlock(const phonesim::Block&) override {
    ++stores;
    return canStore_;
  }
  int stores = 0;

 private:
  const bool hasBlock_;
  const bool canStore_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t mode = data[0];
  const bool silent = mode & 1, noCommitAck = mode & 2;
  FuzzPhone phone(!(mode & 4), !(mode & 8));
  phonesim::SessionProtocol protocol(phone, silent, noCommitAck);

  long long replies = 0;
  std::size_t at = 1;
  while (at < size) {
    const std::size_t wanted = data[at++] == 255 ? size - at : data[at - 1];
    const std::size_t length = std::min(wanted, size - at);
    std::vector<phonesim::Reply> out;
    protocol.Feed(data + at, length, out);
    at += length;
    for (const phonesim::Reply& reply : out) {
      // An acknowledgement is one byte, a read answer one piece of the block.
      if (reply.bytes.size() != 1 && reply.bytes.size() != phonesim::kChunkSize) __builtin_trap();
    }
    if (silent && !out.empty()) __builtin_trap();
    replies += static_cast<long long>(out.size());
  }
  phonesim::SessionRecord record;
  protocol.Describe(replies, record);
  if (phone.stores > 1 || ((silent || noCommitAck) && phone.stores != 0)) __builtin_trap();
  return 0;
}

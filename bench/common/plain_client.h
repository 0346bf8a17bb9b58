// The baseline for the link's benchmarks: a plain blocking-socket client that speaks the phones'
// configuration service directly, one request in flight at a time, with nothing between the
// caller and the socket. Header-only, POSIX only.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace bench {

class PlainClient {
 public:
  static constexpr std::size_t kBlockSize = 8192;
  static constexpr std::size_t kChunkSize = 128;
  static constexpr int kChunkCount = 64;

  PlainClient() = default;
  ~PlainClient() { Close(); }
  PlainClient(const PlainClient&) = delete;
  PlainClient& operator=(const PlainClient&) = delete;

  bool Connect(std::uint32_t hostOrderAddress, std::uint16_t port = 8739) {
    Close();
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd_ < 0) return false;
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(hostOrderAddress);
    if (connect(fd_, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0) return true;
    Close();
    return false;
  }
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

  // Sends the request, then reads exactly replySize bytes.
  bool Exchange(const void* request, std::size_t requestSize, void* reply, std::size_t replySize) {
    if (send(fd_, request, requestSize, MSG_NOSIGNAL) != static_cast<ssize_t>(requestSize))
      return false;
    auto* p = static_cast<std::uint8_t*>(reply);
    for (std::size_t got = 0; got < replySize;) {
      ssize_t n = recv(fd_, p + got, replySize - got, 0);
      if (n <= 0) return false;
      got += static_cast<std::size_t>(n);
    }
    return true;
  }

  // 64 read requests "sh", each answered by the next 128 bytes of the block.
  bool ReadBlock(std::uint8_t* block) {
    static const char kRead[] = {'s', 'h'};
    for (int k = 0; k < kChunkCount; ++k)
      if (!Exchange(kRead, sizeof kRead, block + k * kChunkSize, kChunkSize)) return false;
    return true;
  }

  // 64 chunks, then the commit byte; each answered by one 0xFF byte.
  bool WriteBlock(const std::uint8_t* block, std::uint8_t commit = 0x80) {
    std::uint8_t ack = 0;
    for (int k = 0; k < kChunkCount; ++k) {
      if (!Exchange(block + k * kChunkSize, kChunkSize, &ack, 1) || ack != 0xFF) return false;
    }
    return Exchange(&commit, 1, &ack, 1) && ack == 0xFF;
  }

 private:
  int fd_ = -1;
};

// One phone's read and write exchange with plain clients; false when a step failed.
inline bool PlainExchange(std::uint32_t hostOrderAddress) {
  std::vector<std::uint8_t> block(PlainClient::kBlockSize);
  PlainClient reader, writer;
  if (!reader.Connect(hostOrderAddress) || !reader.ReadBlock(block.data())) return false;
  reader.Close();
  return writer.Connect(hostOrderAddress) && writer.WriteBlock(block.data());
}

// The exchange of one phone alone, best of three (phones 0 to 2 of the fleet whose addresses
// hostOrder gives). Seconds, or -1.
inline double OnePlainExchangeAlone(std::uint32_t (*hostOrder)(int)) {
  double best = 1e9;
  for (int run = 0; run < 3; ++run) {
    const auto start = std::chrono::steady_clock::now();
    if (!PlainExchange(hostOrder(run))) return -1;
    best = std::min(
        best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

}  // namespace bench

// A scripted TCP peer on a loopback address for the link's tests: the test thread accepts,
// reads and writes on it between the link's steps. Also picks loopback addresses unlikely to be
// used by tests running in parallel (derived from the process id).
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

namespace linktest {

// 127.A.B.C, host order, distinct per process; n (0..3) picks one of four per process.
inline std::uint32_t TestAddress(int n = 0) {
  const unsigned pid = static_cast<unsigned>(getpid());
  const unsigned c = 1 + pid % 254;
  const unsigned b = (pid / 254) % 256;
  const unsigned a = 160 + ((pid / 254 / 256) % 16) * 4 + static_cast<unsigned>(n);
  return (127u << 24) | (a << 16) | (b << 8) | c;
}

inline std::string DottedText(std::uint32_t hostOrder) {
  return std::to_string(hostOrder >> 24) + "." + std::to_string((hostOrder >> 16) & 255) + "." +
         std::to_string((hostOrder >> 8) & 255) + "." + std::to_string(hostOrder & 255);
}

// Owns one descriptor.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { Close(); }
  Fd(Fd&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
  Fd& operator=(Fd&& o) noexcept {
    if (this != &o) {
      Close();
      fd_ = o.fd_;
      o.fd_ = -1;
    }
    return *this;
  }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

// One accepted connection.
class Peer {
 public:
  Peer() = default;
  explicit Peer(Fd fd) : fd_(std::move(fd)) {}
  bool valid() const { return fd_.valid(); }

  bool Send(const std::string& bytes) {
    return send(fd_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(bytes.size());
  }
  // Reads exactly n bytes within timeoutMs; whatever came is returned.
  std::string Read(std::size_t n, int timeoutMs = 2000) {
    std::string out;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (out.size() < n) {
      int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                      end - std::chrono::steady_clock::now())
                                      .count());
      if (left <= 0) break;
      pollfd p{fd_.get(), POLLIN, 0};
      if (poll(&p, 1, left) <= 0) break;
      char buf[65536];
      ssize_t got = recv(fd_.get(), buf, std::min(sizeof buf, n - out.size()), 0);
      if (got <= 0) break;
      out.append(buf, static_cast<std::size_t>(got));
    }
    return out;
  }
  // True when the link closed its side within timeoutMs (after any unread data).
  bool SeesEnd(int timeoutMs = 2000) {
    for (;;) {
      pollfd p{fd_.get(), POLLIN, 0};
      if (poll(&p, 1, timeoutMs) <= 0) return false;
      char buf[4096];
      ssize_t got = recv(fd_.get(), buf, sizeof buf, 0);
      if (got <= 0) return true;
    }
  }
  // Nothing arrives within ms.
  bool Quiet(int ms) {
    pollfd p{fd_.get(), POLLIN, 0};
    return poll(&p, 1, ms) == 0;
  }
  // Closes with a reset instead of an orderly close.
  void Reset() {
    linger l{1, 0};
    setsockopt(fd_.get(), SOL_SOCKET, SO_LINGER, &l, sizeof l);
    fd_.Close();
  }
  void Close() { fd_.Close(); }

 private:
  Fd fd_;
};

class LoopbackServer {
 public:
  // Listens on hostOrder:port (port 0: any free port).
  bool Listen(std::uint32_t hostOrder, std::uint16_t port = 0, int backlog = 8) {
    fd_ = Fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd_.valid()) return false;
    int one = 1;
    setsockopt(fd_.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(hostOrder);
    if (bind(fd_.get(), reinterpret_cast<sockaddr*>(&sa), sizeof sa) < 0) return false;
    if (listen(fd_.get(), backlog) < 0) return false;
    socklen_t len = sizeof sa;
    getsockname(fd_.get(), reinterpret_cast<sockaddr*>(&sa), &len);
    address_ = hostOrder;
    port_ = ntohs(sa.sin_port);
    return true;
  }
  std::uint16_t port() const { return port_; }
  std::uint32_t address() const { return address_; }

  Peer Accept(int timeoutMs = 2000) {
    pollfd p{fd_.get(), POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return Peer();
    return Peer(Fd(accept4(fd_.get(), nullptr, nullptr, SOCK_CLOEXEC)));
  }
  // A plain client connection to this server, used to fill its backlog.
  Fd Connect() const {
    Fd c(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port_);
    sa.sin_addr.s_addr = htonl(address_);
    connect(c.get(), reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    return c;
  }

 private:
  Fd fd_;
  std::uint32_t address_ = 0;
  std::uint16_t port_ = 0;
};

// Polls cond every millisecond until it holds or timeoutMs pass.
template <typename Cond>
bool Eventually(Cond cond, int timeoutMs = 2000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!cond()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// A port on which nothing listens at hostOrder: bound, then released.
inline std::uint16_t ClosedPort(std::uint32_t hostOrder) {
  LoopbackServer s;
  if (!s.Listen(hostOrder)) return 0;
  return s.port();
}

}  // namespace linktest

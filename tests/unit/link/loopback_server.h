// A scripted TCP peer on a loopback address for the link's tests: the test thread accepts,
// reads and writes on it between the link's steps, on addresses of this test process's own.
#pragma once
#include <arpa/inet.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "support/loopback_addresses.h"
#include "support/wait_for.h"

namespace linktest {

// 127.A.B.C, host order, of this process's own block; n (0..3) picks one of four.
inline std::uint32_t TestAddress(int n = 0) { return LoopbackAddress(1 + n); }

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
  // True when something from the link waits to be read right now.
  bool HasData() {
    pollfd p{fd_.get(), POLLIN, 0};
    return poll(&p, 1, 0) > 0;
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
  // Waits until the link's side has taken in everything sent so far (the kernel holds no
  // byte, nor the end, that it has not acknowledged).
  bool Delivered(int timeoutMs = 2000) {
    return WaitFor(
        [this] {
          int unacknowledged = -1;
          return ioctl(fd_.get(), SIOCOUTQ, &unacknowledged) == 0 && unacknowledged == 0;
        },
        std::chrono::milliseconds(timeoutMs));
  }
  // Ends the sending side (the link sees the end) and waits until the link's side has it.
  bool SendEnd() { return shutdown(fd_.get(), SHUT_WR) == 0 && Delivered(); }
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

// True when a non-blocking connect on c has gone through.
inline bool IsConnected(const Fd& c) {
  pollfd p{c.get(), POLLOUT, 0};
  int error = -1;
  socklen_t length = sizeof error;
  return poll(&p, 1, 0) == 1 && getsockopt(c.get(), SOL_SOCKET, SO_ERROR, &error, &length) == 0 &&
         error == 0;
}

// A port on which nothing listens at hostOrder: bound, then released.
inline std::uint16_t ClosedPort(std::uint32_t hostOrder) {
  LoopbackServer s;
  if (!s.Listen(hostOrder)) return 0;
  return s.port();
}

}  // namespace linktest

// Plain blocking IPv4 TCP client calls with time limits, for tests that talk to phonesim the
// way a phone's peer would: one request, then wait for what comes back.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>

namespace plain_socket {

// Closes the socket when it goes out of scope.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { Reset(); }
  Fd(Fd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      Reset();
      fd_ = other.fd_;
      other.fd_ = -1;
    }
    return *this;
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }
  void Reset() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

inline bool ToAddress(const std::string& text, int port, sockaddr_in& addr) {
  addr = sockaddr_in{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  return inet_pton(AF_INET, text.c_str(), &addr.sin_addr) == 1;
}

// Connects within `timeoutMs`; on failure returns an empty Fd and leaves the reason in `error`
// (ECONNREFUSED for a refused connect, ETIMEDOUT when nothing answered).
inline Fd Connect(const std::string& address, int port, int& error, int timeoutMs = 2000) {
  sockaddr_in addr{};
  error = EINVAL;
  if (!ToAddress(address, port, addr)) return Fd();
  Fd fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!fd.ok()) {
    error = errno;
    return Fd();
  }
  if (connect(fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    if (errno != EINPROGRESS) {
      error = errno;
      return Fd();
    }
    pollfd p{fd.get(), POLLOUT, 0};
    if (poll(&p, 1, timeoutMs) != 1) {
      error = ETIMEDOUT;
      return Fd();
    }
    int soError = 0;
    socklen_t len = sizeof soError;
    getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &soError, &len);
    if (soError != 0) {
      error = soError;
      return Fd();
    }
  }
  fcntl(fd.get(), F_SETFL, fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  error = 0;
  return fd;
}

inline bool SendAll(const Fd& fd, const void* data, std::size_t size) {
  const auto* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = send(fd.get(), p, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

inline bool SendText(const Fd& fd, const std::string& text) {
  return SendAll(fd, text.data(), text.size());
}

// One receive, as the tool's link sees it: the bytes of one arrival. Returns their count,
// 0 when the peer closed, -1 when nothing came within `timeoutMs` and -2 on a reset.
inline long RecvOnce(const Fd& fd, void* buffer, std::size_t capacity, int timeoutMs) {
  pollfd p{fd.get(), POLLIN, 0};
  if (poll(&p, 1, timeoutMs) != 1) return -1;
  const ssize_t n = recv(fd.get(), buffer, capacity, 0);
  if (n < 0) return -2;
  return static_cast<long>(n);
}

}  // namespace plain_socket

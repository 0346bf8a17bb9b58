#include "link/tcp_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "link/event_loop.h"
#include "link/link_config.h"
#include "platform/debug_out.h"

namespace {

constexpr std::uint32_t kReadEvents = EPOLLIN | EPOLLRDHUP;

std::string DottedText(std::uint32_t networkOrder) {
  char text[INET_ADDRSTRLEN] = {};
  in_addr a{};
  a.s_addr = networkOrder;
  inet_ntop(AF_INET, &a, text, sizeof text);
  return text;
}

int PendingSocketError(int fd) {
  int err = 0;
  socklen_t len = sizeof err;
  if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) < 0) return errno;
  return err;
}

bool WouldBlock(int err) { return err == EAGAIN || err == EWOULDBLOCK; }

// The peer (or the path to it) ended the connection abruptly.
bool IsAbort(int err) {
  return err == ECONNRESET || err == ECONNABORTED || err == EPIPE || err == ETIMEDOUT ||
         err == EHOSTUNREACH || err == ENETUNREACH;
}

}  // namespace

CTcpSocket::CTcpSocket(EventLoop& loop)
    : loop_(loop), bufferSize_(LinkDataBufferSize()), readBuffer_(bufferSize_) {}

CTcpSocket::~CTcpSocket() { Close(); }

bool CTcpSocket::Call(std::uint32_t peerAddress, Owner* owner, std::uint16_t port) {
  Close();
  owner_ = owner;
  port_ = port == 0 ? kPhonePort : port;

  fd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
  if (fd_ < 0) {
    DebugOut("Could not open a socket in Call\n");
    Close();
    return false;
  }
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port_);
  sa.sin_addr.s_addr = peerAddress;
  if (connect(fd_, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0) {
    DebugOut("WSAConnect should have returned SOCKET_ERROR\n");
    Close();
    return false;
  }
  if (errno != EINPROGRESS) {
    DebugOut("WSAConnect failed\n");
    Close();
    return false;
  }
  // Writable once the connect is done, whichever way it went.
  if (!loop_.Watch(fd_, EPOLLOUT, [this](std::uint32_t events) { OnReady(events); })) {
    DebugOut("WSAAsyncSelect failed\n");
    Close();
    return false;
  }
  watchingWritable_ = true;
  state_ = State::kConnecting;
  peerAddress_ = peerAddress;
  peerText_ = DottedText(peerAddress);
  DebugOut("Calling " + peerText_ + "\n");
  return true;
}

void CTcpSocket::OnReady(std::uint32_t events) {
  if (state_ == State::kConnecting) {
    OnConnectDone();
    return;
  }
  if (state_ != State::kConnected) return;
  if (events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) {
    if (!ReadChunk()) return;
  }
  if ((events & EPOLLOUT) && state_ == State::kConnected) Flush();
}

void CTcpSocket::OnConnectDone() {
  const int err = PendingSocketError(fd_);
  Owner* owner = owner_;
  if (err != 0) {
    const ConnectError error =
        err == ECONNREFUSED ? ConnectError::kRefused : ConnectError::kUnreachable;
    DebugOut(peerText_ +
             (error == ConnectError::kRefused ? " 处没有应用程序应答\n" : " 没有在网络上\n"));
    Close();
    if (owner) owner->OnSocketConnect(error);
    return;
  }
  state_ = State::kConnected;
  watchingWritable_ = false;
  if (!loop_.Change(fd_, kReadEvents)) {
    DebugOut("WSAEventSelect failed\n");
    End();
    return;
  }
  DebugOut(peerText_ + " joined the meeting\n");
  if (owner) owner->OnSocketConnect(ConnectError::kNone);
  // Whatever was written while connecting goes out now, before anything written later.
  if (state_ == State::kConnected && !outputQueue_.empty()) Flush();
}

// One receive per readiness report: every chunk the owner sees is what one receive returned.
// Data that came before the peer's close is all delivered before the close, since the end of
// the stream is only seen once nothing is left to read.
bool CTcpSocket::ReadChunk() {
  const ssize_t n = recv(fd_, readBuffer_.data(), ReadSize(), 0);
  if (n > 0) {
    if (owner_) owner_->OnSocketData(readBuffer_.data(), static_cast<std::size_t>(n));
    return state_ == State::kConnected;
  }
  if (n == 0) {
    End();
    return false;
  }
  const int err = errno;
  if (WouldBlock(err) || err == EINTR) return true;
  if (err == ENETDOWN)
    DebugOut("Error in FD_READ\n");
  else if (IsAbort(err))
    DebugOut("Socket aborted\n");
  else
    DebugOut("The remote party has reset the connection or other err\n");
  End();
  return false;
}

bool CTcpSocket::Write(const void* data, std::size_t len) {
  if (state_ == State::kIdle) return false;
  if (len > bufferSize_) {
    DebugOut("Write refused: more bytes than a data buffer holds\n");
    return false;
  }
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  std::size_t sent = 0;
  if (state_ == State::kConnected && outputQueue_.empty()) {
    // Nothing waits: straight from the caller's bytes, and only a rest the socket did not
    // take is queued.
    while (sent < len) {
      const ssize_t n = send(fd_, bytes + sent, len - sent, MSG_NOSIGNAL);
      if (n >= 0) {
        sent += static_cast<std::size_t>(n);
        continue;
      }
      const int err = errno;
      if (err == EINTR) continue;
      if (WouldBlock(err)) break;
      DebugOut(err == ENETDOWN ? "Error in FD_WRITE\n" : "Unexpected error with WSASend\n");
      End();
      return true;  // taken, and lost with the connection, as a queued request would be
    }
    if (sent == len) return true;
  }
  outputQueue_.emplace_back(bytes + sent, bytes + len);
  if (state_ == State::kConnected) WatchWritable(true);
  return true;
}

// Sends from the head of the queue until it is empty or the socket is full. False when the
// connection ended.
bool CTcpSocket::Flush() {
  while (!outputQueue_.empty()) {
    const std::vector<std::uint8_t>& head = outputQueue_.front();
    const std::size_t left = head.size() - headSent_;
    const ssize_t n = left == 0 ? 0 : send(fd_, head.data() + headSent_, left, MSG_NOSIGNAL);
    if (n < 0) {
      const int err = errno;
      if (WouldBlock(err)) {
        WatchWritable(true);  // the rest goes first once the socket can take it
        return true;
      }
      if (err == EINTR) continue;
      DebugOut(err == ENETDOWN ? "Error in FD_WRITE\n" : "Unexpected error with WSASend\n");
      End();
      return false;
    }
    headSent_ += static_cast<std::size_t>(n);
    if (headSent_ < head.size()) {
      // The socket took part of it: the rest follows when it can take more, never another
      // request's bytes in between.
      WatchWritable(true);
      return true;
    }
    outputQueue_.pop_front();
    headSent_ = 0;
  }
  WatchWritable(false);
  return true;
}

void CTcpSocket::WatchWritable(bool writable) {
  if (state_ != State::kConnected || writable == watchingWritable_) return;
  const std::uint32_t events = kReadEvents | (writable ? std::uint32_t{EPOLLOUT} : 0u);
  if (loop_.Change(fd_, events)) watchingWritable_ = writable;
}

void CTcpSocket::Hangup() {
  if (state_ == State::kConnected) DebugOut("Hangup by myself\n");
  Close();
}

void CTcpSocket::End() {
  Owner* owner = owner_;
  Close();
  if (owner) owner->OnSocketClose();
}

int CTcpSocket::ShareForSending() {
  if (state_ != State::kConnected) return -1;
  const int fd = fcntl(fd_, F_DUPFD_CLOEXEC, 0);
  if (fd >= 0) shared_ = true;
  return fd;
}

void CTcpSocket::Close() {
  if (fd_ >= 0) {
    loop_.Unwatch(fd_);
    if (shared_) shutdown(fd_, SHUT_RDWR);
    close(fd_);
    fd_ = -1;
  }
  shared_ = false;
  state_ = State::kIdle;
  watchingWritable_ = false;
  outputQueue_.clear();
  headSent_ = 0;
}

#include "link/tcp_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "link/link_config.h"
#include "platform/debug_out.h"
#include "platform/spin_wait.h"

namespace {

constexpr std::size_t kNetworkEntry = 0;
constexpr std::size_t kOutputEntry = 1;
constexpr std::size_t kHangupEntry = 2;

SOCKET MakeSocketHandle(int fd) {
  static std::atomic<std::uint32_t> serial{0};
  return (static_cast<SOCKET>(++serial) << 32) | static_cast<std::uint32_t>(fd);
}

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

// Bytes waiting to be read, or -1 when that cannot be told.
int BytesPending(int fd) {
  int avail = 0;
  return ioctl(fd, FIONREAD, &avail) < 0 ? -1 : avail;
}

}  // namespace

int WsaErrorFromErrno(int err) {
  switch (err) {
    case 0:
      return 0;
    case ECONNREFUSED:
      return WSAECONNREFUSED;
    case ETIMEDOUT:
      return WSAETIMEDOUT;
    case EHOSTUNREACH:
      return WSAEHOSTUNREACH;
    case ENETUNREACH:
      return WSAENETUNREACH;
    case ENETDOWN:
      return WSAENETDOWN;
    case ECONNRESET:
      return WSAECONNRESET;
    case ECONNABORTED:
      return WSAECONNABORTED;
    default:
      return WSAEOTHER;
  }
}

CTcpSocket::CTcpSocket() : m_nBufferSize(LinkDataBufferSize()) {}

CTcpSocket::~CTcpSocket() { Close(); }

bool CTcpSocket::Prepare() {
  m_pOutputEvent = std::make_unique<PollEvent>(PollEvent::kAutoReset);
  m_pHangupEvent = std::make_unique<PollEvent>(PollEvent::kManualReset);
  m_bHangupAsked = false;
  return m_pOutputEvent->Valid() && m_pHangupEvent->Valid();
}

bool CTcpSocket::Call(std::uint32_t peerAddress, TargetHandle owner, std::uint16_t port) {
  m_hOwner = owner;
  m_nPort = port == 0 ? kPhonePort : port;

  if (!Prepare()) {
    DebugOut("CreateEvent fail in Prepare connection data\n");
    Close();
    return false;
  }
  m_fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
  if (m_fd < 0) {
    DebugOut("Could not open a socket in Call\n");
    Close();
    return false;
  }
  m_hSocket = MakeSocketHandle(m_fd);

  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(m_nPort);
  sa.sin_addr.s_addr = peerAddress;
  if (connect(m_fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0) {
    DebugOut("WSAConnect should have returned SOCKET_ERROR\n");
    Close();
    return false;
  }
  if (errno != EINPROGRESS) {
    DebugOut("WSAConnect failed\n");
    Close();
    return false;
  }

  // The owner's thread reports the connect's outcome as WM_SOCKET_CONNECT, as the window would
  // be told of it. Only the descriptor and handles are captured: the watch is cancelled before
  // the descriptor is closed, on this same thread.
  m_pSelectThread = MessageThread::Current();
  if (m_pSelectThread) {
    const int fd = m_fd;
    const SOCKET s = m_hSocket;
    m_nSelectId = m_pSelectThread->AsyncSelect(fd, POLLOUT, [fd, s, owner](short) {
      int error = WsaErrorFromErrno(PendingSocketError(fd));
      PostMessage(owner, WM_SOCKET_CONNECT, s, WSAMAKESELECTREPLY(FD_CONNECT, error));
    });
  }
  if (m_nSelectId == 0) {
    DebugOut("WSAAsyncSelect failed\n");
    Close();
    return false;
  }

  m_ulPeerAddress = peerAddress;
  m_strPeer = DottedText(peerAddress);
  DebugOut("Calling " + m_strPeer + "\n");
  return true;
}

std::uint32_t CTcpSocket::OnConnect(LPARAM lParam) {
  const int error = WSAGETSELECTERROR(lParam);
  if (error != 0) {
    DebugOut(m_strPeer + (error == WSAECONNREFUSED ? " 处没有应用程序应答\n" : " 没有在网络上\n"));
    Close();
    return 0;
  }
  if (m_pSelectThread) m_pSelectThread->CancelAsyncSelect(m_nSelectId);
  m_pSelectThread = nullptr;
  m_nSelectId = 0;

  m_waitList.Clear();
  m_waitList.AddFd(m_fd, POLLIN | POLLRDHUP);
  m_waitList.AddEvent(m_pOutputEvent.get());
  m_waitList.AddEvent(m_pHangupEvent.get());
  m_waitList.SetSpin(m_spin);  // replies usually follow requests within microseconds
  m_bCanSend = false;
  ArmWriteEvent(true);  // a connected socket reports FD_WRITE once, as soon as it can send

  if (!m_ioThread.Start([this] { IoThreadMain(); })) {
    DebugOut("CreateThread() failed in OnConnect()\n");
    Close();
    return 0;
  }
  DebugOut(m_strPeer + " joined the meeting\n");
  return m_ulPeerAddress;
}

bool CTcpSocket::Write(const void* data, std::size_t len) {
  {
    std::lock_guard lock(m_queueLock);
    if (!m_pOutputEvent) return false;
  }
  if (len > m_nBufferSize) {
    DebugOut("Write refused: more bytes than a data buffer holds\n");
    return false;
  }
  std::unique_ptr<WSABUF> entry = AllocWsaBuf(m_nBufferSize);
  if (!entry) {
    DebugOut("malloc failed in CTcpSocket::Write\n");
    return false;
  }
  if (len) std::memcpy(entry->buf.get(), data, len);
  entry->len = static_cast<std::uint32_t>(len);

  std::lock_guard lock(m_queueLock);
  if (!m_pOutputEvent) return false;  // closed meanwhile by the owner
  m_outputQueue.push_back(std::move(entry));
  m_pOutputEvent->Set();
  return true;
}

void CTcpSocket::Hangup() {
  if (!m_pHangupEvent) return;
  m_bHangupAsked = true;
  m_pHangupEvent->Set();
}

void CTcpSocket::WaitForIoThread() {
  if (m_ioThread.Joinable() && !m_ioThread.IsCurrent()) m_ioThread.Join();
}

void CTcpSocket::Close() {
  if (m_pSelectThread) m_pSelectThread->CancelAsyncSelect(m_nSelectId);
  m_pSelectThread = nullptr;
  m_nSelectId = 0;

  // The I/O thread uses the events, the socket and the queue until it returns.
  if (m_ioThread.Joinable()) {
    Hangup();
    WaitForIoThread();
  }
  m_waitList.Clear();
  std::deque<std::unique_ptr<WSABUF>> unsent;
  {
    std::lock_guard lock(m_queueLock);
    unsent.swap(m_outputQueue);
    m_pOutputEvent.reset();
  }
  m_pHangupEvent.reset();
  unsent.clear();

  if (m_fd >= 0) {
    close(m_fd);
    m_fd = -1;
    m_hSocket = INVALID_SOCKET;
  }
}

void CTcpSocket::ArmWriteEvent(bool armed) {
  m_bWriteArmed = armed;
  m_waitList.SetEvents(kNetworkEntry, POLLIN | POLLRDHUP | (armed ? POLLOUT : 0));
}

void CTcpSocket::IoThreadMain() {
  for (;;) {
    short revents = 0;
    const int which = m_waitList.Wait(-1, &revents);
    if (which == static_cast<int>(kNetworkEntry)) {
      if (!HandleNetworkEvent(revents)) break;
      // The socket comes first in the wait list, so a peer that never stops sending would keep
      // a hang-up waiting for ever; once asked to end, end after the chunk just delivered.
      if (m_bHangupAsked) {
        DebugOut("Hangup by myself\n");
        break;
      }
    } else if (which == static_cast<int>(kOutputEntry)) {
      if (!HandleOutputEvent()) break;
    } else if (which == static_cast<int>(kHangupEntry)) {
      DebugOut("Hangup by myself\n");
      break;
    } else if (which == WaitList::kWaitFailed) {
      DebugOut("WSAWaitForMultipleEvents() failed\n");
      break;
    } else {
      DebugOut("Unknown error in WSAWaitForMultipleEvents()\n");
      break;
    }
  }
  PostMessage(m_hOwner, WM_SOCKET_CLOSE, m_hSocket, static_cast<LPARAM>(m_ulPeerAddress));
}

// Turns poll's view of the socket into the network events a report would hold. FD_WRITE is
// reported once when the socket can first send and again only after a send would block, so an
// always-writable socket does not wake the thread. FD_CLOSE waits until at most one receive's
// worth of data is left, so everything the peer sent before closing is still delivered.
bool CTcpSocket::EnumNetworkEvents(short revents, NetworkEvents* out) {
  if (revents & POLLNVAL) return false;
  const int avail = BytesPending(m_fd);
  if (avail < 0) return false;
  const bool ended = revents & (POLLRDHUP | POLLHUP | POLLERR);
  // Reading the pending error clears it, so it is read once and shared out.
  const int error = (revents & POLLERR) ? PendingSocketError(m_fd) : 0;
  *out = NetworkEvents{};
  if ((revents & POLLIN) && (avail > 0 || !ended)) out->events |= FD_READ;
  if ((revents & POLLOUT) && m_bWriteArmed) {
    out->events |= FD_WRITE;
    ArmWriteEvent(false);
  }
  if (error == ENETDOWN) out->readError = out->writeError = WSAENETDOWN;
  if (ended && static_cast<std::size_t>(avail) <= ReadSize()) {
    out->events |= FD_CLOSE;
    if (revents & POLLERR) out->closeError = error ? WsaErrorFromErrno(error) : WSAECONNRESET;
  }
  return true;
}

bool CTcpSocket::HandleNetworkEvent(short revents) {
  NetworkEvents ev;
  if (!EnumNetworkEvents(revents, &ev)) {
    DebugOut("WSAEnumNetworkEvents failed\n");
    return false;
  }
  if (ev.events & FD_READ) {
    if (ev.readError == WSAENETDOWN) {
      DebugOut("Error in FD_READ\n");
      return false;
    }
    std::unique_ptr<WSABUF> chunk = AllocWsaBuf(m_nBufferSize);
    if (!chunk) {
      DebugOut("malloc failed in CTcpSocket::HandleNetworkEvent()\n");
      return false;
    }
    ssize_t n = recv(m_fd, chunk->buf.get(), ReadSize(), 0);
    if (n < 0) {
      if (errno != EAGAIN && errno != EWOULDBLOCK) {
        DebugOut("The remote party has reset the connection or other err\n");
        return false;
      }
      n = 0;  // a receive that would block still posts its (empty) chunk
    }
    chunk->len = static_cast<std::uint32_t>(n);
    PostMessage(m_hOwner, WM_SOCKET_DATA, m_hSocket, std::move(chunk));
  }
  if (ev.events & FD_WRITE) {
    if (ev.writeError == WSAENETDOWN) {
      DebugOut("Error in FD_WRITE\n");
      return false;
    }
    m_bCanSend = true;
    m_pOutputEvent->Set();
  }
  // Data that came with the close but did not fit this receive is served first.
  if ((ev.events & FD_CLOSE) && !(ev.closeError == 0 && BytesPending(m_fd) > 0)) {
    if (ev.closeError != 0) DebugOut("Socket aborted\n");
    return false;
  }
  return true;
}

bool CTcpSocket::HandleOutputEvent() {
  if (!m_bCanSend) return true;  // queued data waits for the next FD_WRITE
  bool result = true;
  std::lock_guard lock(m_queueLock);
  while (!m_outputQueue.empty() && m_bCanSend) {
    std::unique_ptr<WSABUF> entry = std::move(m_outputQueue.front());
    m_outputQueue.pop_front();
    ssize_t n = send(m_fd, entry->buf.get(), entry->len, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        m_bCanSend = false;
        ArmWriteEvent(true);
        m_outputQueue.push_front(std::move(entry));  // goes first after the next FD_WRITE
      } else {
        m_bCanSend = false;
        DebugOut("Unexpected error with WSASend\n");
        result = false;
      }
    } else if (static_cast<std::size_t>(n) < entry->len) {
      // Dropping the rest would corrupt the byte stream; it goes first once the socket can
      // take more.
      DebugOut("Not all data sent out in CTcpSocket::HandleOutputEvent()!\n");
      std::memmove(entry->buf.get(), entry->buf.get() + n, entry->len - n);
      entry->len -= static_cast<std::uint32_t>(n);
      m_bCanSend = false;
      ArmWriteEvent(true);
      m_outputQueue.push_front(std::move(entry));
    }
  }
  return result;
}

#include "link/rj45_thread.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

namespace {

// Whatever an earlier link left pending must not count as this link's.
void ResetEvents(LinkEvents& events) {
  events.reply.Reset();
  events.batchDone.Reset();
  events.connectError = ConnectError::kNone;
  events.connected = false;
  events.answered = 0;
}

}  // namespace

CRj45Thread* CRj45Thread::Start(const LinkPeer& peer, LinkEvents& events) {
  EventLoop* loop = EventLoop::Shared();
  if (loop == nullptr) return nullptr;
  return Start(*loop, peer, events);
}

CRj45Thread* CRj45Thread::Start(EventLoop& loop, const LinkPeer& peer, LinkEvents& events) {
  if (!loop.Running()) return nullptr;
  ResetEvents(events);
  CRj45Thread* link = new (std::nothrow) CRj45Thread(loop, peer, events);
  if (link == nullptr) return nullptr;
  if (!loop.Post([link] { link->Connect(); })) {
    delete link;
    return nullptr;
  }
  return link;
}

CRj45Thread* CRj45Thread::Start(const LinkPeer& peer, LinkEvents& events, LinkBatch batch) {
  EventLoop* loop = EventLoop::Shared();
  if (loop == nullptr) return nullptr;
  ResetEvents(events);
  CRj45Thread* link = new (std::nothrow) CRj45Thread(*loop, peer, events);
  if (link == nullptr) return nullptr;
  // One task: the loop connects and runs the batch without waking the caller in between.
  if (!loop->Post([link, batch = std::move(batch)]() mutable {
        link->Connect();
        link->StartBatch(std::move(batch));
      })) {
    delete link;
    return nullptr;
  }
  return link;
}

CRj45Thread::CRj45Thread(EventLoop& loop, const LinkPeer& peer, LinkEvents& events)
    : m_loop(loop), m_peer(peer), m_events(events), m_tcpSocket(loop) {}

CRj45Thread::~CRj45Thread() = default;

// The object is only freed by Hangup, which comes after every request its caller gave, so
// the tasks below always find it.
bool CRj45Thread::SendDirect(const void* data, std::size_t len) {
  const int fd = m_callerFd.load(std::memory_order_acquire);
  if (fd < 0 || m_bCallerQueues || len > m_tcpSocket.BufferSize()) return false;
  std::size_t sent = 0;
  while (sent < len) {
    const ssize_t n =
        send(fd, static_cast<const std::uint8_t*>(data) + sent, len - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return true;  // the connection is gone
    break;
  }
  if (sent == len) return true;
  // The socket is full: the rest, and every later request, goes out from the loop in order.
  m_bCallerQueues = true;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  m_loop.Post([this, rest = std::vector<std::uint8_t>(bytes + sent, bytes + len)] {
    m_tcpSocket.Write(rest.data(), rest.size());
  });
  return true;
}

void CRj45Thread::Send(const void* data, std::size_t len) {
  if (data == nullptr && len != 0) return;
  if (SendDirect(data, len)) return;
  m_loop.Post([this, data, len] { m_tcpSocket.Write(data, len); });
}

void CRj45Thread::Command(unsigned command) {
  const auto byte = static_cast<std::uint8_t>(command & 0xFF);
  if (SendDirect(&byte, 1)) return;
  m_loop.Post([this, byte] { m_tcpSocket.Write(&byte, 1); });
}

void CRj45Thread::Capture(std::uint8_t* buffer, std::size_t size) {
  m_loop.Post([this, buffer, size] {
    m_pCaptureBuffer = buffer;
    m_nCaptureSize = buffer ? size : 0;
    m_nCaptureOffset = 0;
    m_bCapture = true;
  });
}

void CRj45Thread::StopCapture() {
  m_loop.Post([this] { m_bCapture = false; });
}

void CRj45Thread::SendEach(std::vector<LinkRequest> requests, int replyMs) {
  m_loop.Post([this, requests = std::move(requests), replyMs]() mutable {
    LinkBatch batch;
    batch.requests = std::move(requests);
    batch.replyMs = replyMs;
    batch.connectMs = 0;
    StartBatch(std::move(batch));
  });
}

void CRj45Thread::Hangup() {
  const int fd = m_callerFd.exchange(-1);
  if (fd >= 0) close(fd);
  m_loop.Post([this] { Close(); });
}

void CRj45Thread::Connect() {
  // A connect that fails at once leaves a link with no connection; the caller's wait runs out.
  m_tcpSocket.Call(htonl(m_peer.hostOrderAddress), this, m_peer.port);
}

void CRj45Thread::OnSocketConnect(ConnectError error) {
  // A failed connect is told at once, so that a fleet's dead phones do not each cost the
  // whole connect wait (and a rebooting phone ends the loader's probe as it refuses it).
  m_events.connectError = error;
  m_events.connected = error == ConnectError::kNone;
  if (!m_batch.awaitingConnect) {
    // A caller that drives the link request by request sends on a descriptor of its own, once
    // nothing written before the connection waits to go out first.
    if (error == ConnectError::kNone && !m_batch.active && !m_tcpSocket.HasQueued())
      m_callerFd.store(m_tcpSocket.ShareForSending(), std::memory_order_release);
    m_events.reply.Set();
    return;
  }
  m_batch.awaitingConnect = false;
  m_loop.StopTimer(m_batch.timer);
  m_batch.timer = 0;
  if (error != ConnectError::kNone)
    EndBatch();
  else
    SendBatchRequest();
}

void CRj45Thread::OnSocketData(const std::uint8_t* data, std::size_t len) {
  if (m_bCapture) {
    if (len != kCaptureBlockSize) return;
    // A block that would pass the end of the caller's buffer is dropped.
    if (m_nCaptureSize - m_nCaptureOffset < kCaptureBlockSize) return;
    std::memcpy(m_pCaptureBuffer + m_nCaptureOffset, data, kCaptureBlockSize);
    m_nCaptureOffset += kCaptureBlockSize;
    SignalReply();
  } else if (len == 1 && data[0] == kAckByte) {
    SignalReply();
  }
}

void CRj45Thread::SignalReply() {
  if (m_batch.active)
    OnBatchReply();
  else
    m_events.reply.Set();
}

void CRj45Thread::StartBatch(LinkBatch batch) {
  if (m_batch.active) EndBatch();
  m_batch.active = true;
  m_batch.hangUpAfter = batch.hangUpAfter;
  m_batch.requests = std::move(batch.requests);
  m_batch.replyMs = batch.replyMs;
  m_batch.answered = 0;
  m_events.overran = false;
  if (batch.totalMs > 0) {
    m_batch.deadline = m_loop.StartTimer(batch.totalMs, [this] {
      m_batch.deadline = 0;
      m_events.overran = true;
      EndBatch();
    });
  }
  if (batch.capture != nullptr) {
    m_pCaptureBuffer = batch.capture;
    m_nCaptureSize = batch.captureSize;
    m_nCaptureOffset = 0;
    m_bCapture = true;
  }
  if (batch.connectMs > 0 && m_tcpSocket.Connecting()) {
    m_batch.awaitingConnect = true;
    m_batch.timer = m_loop.StartTimer(batch.connectMs, [this] {
      m_batch.timer = 0;
      EndBatch();
    });
    return;
  }
  const bool pending = m_events.reply.Wait(0);
  if (m_batch.requests.empty()) {
    EndBatch();
    return;
  }
  SendBatchRequest();
  if (pending) OnBatchReply();
}

void CRj45Thread::SendBatchRequest() {
  const LinkRequest& request = m_batch.requests[m_batch.answered];
  m_tcpSocket.Write(request.data, request.size);  // dropped while there is no connection
  m_batch.timer = m_loop.StartTimer(m_batch.replyMs, [this] {
    m_batch.timer = 0;
    EndBatch();
  });
}

void CRj45Thread::OnBatchReply() {
  m_loop.StopTimer(m_batch.timer);
  m_batch.timer = 0;
  if (++m_batch.answered == m_batch.requests.size()) {
    EndBatch();
    return;
  }
  SendBatchRequest();
}

void CRj45Thread::EndBatch() {
  if (m_batch.timer != 0) m_loop.StopTimer(m_batch.timer);
  m_batch.timer = 0;
  if (m_batch.deadline != 0) m_loop.StopTimer(m_batch.deadline);
  m_batch.deadline = 0;
  m_batch.active = false;
  m_batch.awaitingConnect = false;
  m_batch.requests.clear();
  m_events.answered = m_batch.answered;
  if (m_batch.hangUpAfter) {
    // The caller wakes once: the link is gone by the time it sees the batch end. Freed once
    // the socket's callback that may have ended the batch has returned.
    m_tcpSocket.Hangup();
    m_loop.Defer([this] {
      LinkEvents& events = m_events;
      delete this;
      events.closed.Set();
      events.batchDone.Set();
    });
    return;
  }
  m_events.batchDone.Set();
}

void CRj45Thread::Close() {
  m_batch.hangUpAfter = false;
  m_tcpSocket.Hangup();
  if (m_batch.active) EndBatch();
  LinkEvents& events = m_events;
  delete this;
  events.closed.Set();
}

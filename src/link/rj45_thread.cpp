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
    : loop_(loop), peer_(peer), events_(events), tcpSocket_(loop) {}

CRj45Thread::~CRj45Thread() = default;

// The object is only freed by Hangup, which comes after every request its caller gave, so
// the tasks below always find it.
bool CRj45Thread::SendDirect(const void* data, std::size_t len) {
  const int fd = callerFd_.load(std::memory_order_acquire);
  if (fd < 0 || callerQueues_ || len > tcpSocket_.BufferSize()) return false;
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
  callerQueues_ = true;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  loop_.Post([this, rest = std::vector<std::uint8_t>(bytes + sent, bytes + len)] {
    tcpSocket_.Write(rest.data(), rest.size());
  });
  return true;
}

void CRj45Thread::Send(const void* data, std::size_t len) {
  if (data == nullptr && len != 0) return;
  if (SendDirect(data, len)) return;
  loop_.Post([this, data, len] { tcpSocket_.Write(data, len); });
}

void CRj45Thread::Command(unsigned command) {
  const auto byte = static_cast<std::uint8_t>(command & 0xFF);
  if (SendDirect(&byte, 1)) return;
  loop_.Post([this, byte] { tcpSocket_.Write(&byte, 1); });
}

void CRj45Thread::Capture(std::uint8_t* buffer, std::size_t size) {
  loop_.Post([this, buffer, size] {
    captureBuffer_ = buffer;
    captureSize_ = buffer ? size : 0;
    captureOffset_ = 0;
    capturing_ = true;
  });
}

void CRj45Thread::StopCapture() {
  loop_.Post([this] { capturing_ = false; });
}

void CRj45Thread::SendEach(std::vector<LinkRequest> requests, int replyMs) {
  loop_.Post([this, requests = std::move(requests), replyMs]() mutable {
    LinkBatch batch;
    batch.requests = std::move(requests);
    batch.replyMs = replyMs;
    batch.connectMs = 0;
    StartBatch(std::move(batch));
  });
}

void CRj45Thread::Hangup() {
  const int fd = callerFd_.exchange(-1);
  if (fd >= 0) close(fd);
  loop_.Post([this] { Close(); });
}

void CRj45Thread::Connect() {
  // A connect that fails at once leaves a link with no connection; the caller's wait runs out.
  tcpSocket_.Call(htonl(peer_.hostOrderAddress), this, peer_.port);
}

void CRj45Thread::OnSocketConnect(ConnectError error) {
  // A failed connect is told at once, so that a fleet's dead phones do not each cost the
  // whole connect wait (and a rebooting phone ends the loader's probe as it refuses it).
  events_.connectError = error;
  events_.connected = error == ConnectError::kNone;
  if (!batch_.awaitingConnect) {
    // A caller that drives the link request by request sends on a descriptor of its own, once
    // nothing written before the connection waits to go out first.
    if (error == ConnectError::kNone && !batch_.active && !tcpSocket_.HasQueued())
      callerFd_.store(tcpSocket_.ShareForSending(), std::memory_order_release);
    events_.reply.Set();
    return;
  }
  batch_.awaitingConnect = false;
  loop_.StopTimer(batch_.timer);
  batch_.timer = 0;
  if (error != ConnectError::kNone)
    EndBatch();
  else
    SendBatchRequest();
}

void CRj45Thread::OnSocketData(const std::uint8_t* data, std::size_t len) {
  if (capturing_) {
    if (len != kCaptureBlockSize) return;
    // A block that would pass the end of the caller's buffer is dropped.
    if (captureSize_ - captureOffset_ < kCaptureBlockSize) return;
    std::memcpy(captureBuffer_ + captureOffset_, data, kCaptureBlockSize);
    captureOffset_ += kCaptureBlockSize;
    SignalReply();
  } else if (len == 1 && data[0] == kAckByte) {
    SignalReply();
  }
}

void CRj45Thread::SignalReply() {
  if (batch_.active)
    OnBatchReply();
  else
    events_.reply.Set();
}

void CRj45Thread::StartBatch(LinkBatch batch) {
  if (batch_.active) EndBatch();
  batch_.active = true;
  batch_.hangUpAfter = batch.hangUpAfter;
  batch_.requests = std::move(batch.requests);
  batch_.replyMs = batch.replyMs;
  batch_.answered = 0;
  events_.overran = false;
  if (batch.totalMs > 0) {
    batch_.deadline = loop_.StartTimer(batch.totalMs, [this] {
      batch_.deadline = 0;
      events_.overran = true;
      EndBatch();
    });
  }
  if (batch.capture != nullptr) {
    captureBuffer_ = batch.capture;
    captureSize_ = batch.captureSize;
    captureOffset_ = 0;
    capturing_ = true;
  }
  if (batch.connectMs > 0 && tcpSocket_.Connecting()) {
    batch_.awaitingConnect = true;
    batch_.timer = loop_.StartTimer(batch.connectMs, [this] {
      batch_.timer = 0;
      EndBatch();
    });
    return;
  }
  const bool pending = events_.reply.Wait(0);
  if (batch_.requests.empty()) {
    EndBatch();
    return;
  }
  SendBatchRequest();
  if (pending) OnBatchReply();
}

void CRj45Thread::SendBatchRequest() {
  const LinkRequest& request = batch_.requests[batch_.answered];
  tcpSocket_.Write(request.data, request.size);  // dropped while there is no connection
  batch_.timer = loop_.StartTimer(batch_.replyMs, [this] {
    batch_.timer = 0;
    EndBatch();
  });
}

void CRj45Thread::OnBatchReply() {
  loop_.StopTimer(batch_.timer);
  batch_.timer = 0;
  if (++batch_.answered == batch_.requests.size()) {
    EndBatch();
    return;
  }
  SendBatchRequest();
}

void CRj45Thread::EndBatch() {
  if (batch_.timer != 0) loop_.StopTimer(batch_.timer);
  batch_.timer = 0;
  if (batch_.deadline != 0) loop_.StopTimer(batch_.deadline);
  batch_.deadline = 0;
  batch_.active = false;
  batch_.awaitingConnect = false;
  batch_.requests.clear();
  events_.answered = batch_.answered;
  if (batch_.hangUpAfter) {
    // The caller wakes once: the link is gone by the time it sees the batch end. Freed once
    // the socket's callback that may have ended the batch has returned.
    tcpSocket_.Hangup();
    loop_.Defer([this] {
      LinkEvents& events = events_;
      delete this;
      events.closed.Set();
      events.batchDone.Set();
    });
    return;
  }
  events_.batchDone.Set();
}

void CRj45Thread::Close() {
  batch_.hangUpAfter = false;
  tcpSocket_.Hangup();
  if (batch_.active) EndBatch();
  LinkEvents& events = events_;
  delete this;
  events.closed.Set();
}

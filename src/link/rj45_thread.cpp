#include "link/rj45_thread.h"

#include <arpa/inet.h>

#include <cstring>
#include <new>

CRj45Thread* CRj45Thread::Start(const LinkPeer& peer, LinkEvents& events) {
  EventLoop* loop = EventLoop::Shared();
  if (loop == nullptr) return nullptr;
  // Whatever an earlier link left pending must not count as this link's connection.
  events.reply.Reset();
  events.batchDone.Reset();
  events.connectError = ConnectError::kNone;
  events.answered = 0;
  CRj45Thread* link = new (std::nothrow) CRj45Thread(*loop, peer, events);
  if (link == nullptr) return nullptr;
  if (!loop->Post([link] { link->Connect(); })) {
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
void CRj45Thread::Send(const void* data, std::size_t len) {
  m_loop.Post([this, data, len] {
    if (data != nullptr || len == 0) m_tcpSocket.Write(data, len);
  });
}

void CRj45Thread::Command(unsigned command) {
  const auto byte = static_cast<std::uint8_t>(command & 0xFF);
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
    StartBatch(std::move(requests), replyMs);
  });
}

void CRj45Thread::Hangup() {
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
  m_events.reply.Set();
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

void CRj45Thread::StartBatch(std::vector<LinkRequest> requests, int replyMs) {
  if (m_batch.active) EndBatch();
  m_batch.active = true;
  m_batch.requests = std::move(requests);
  m_batch.replyMs = replyMs;
  m_batch.answered = 0;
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
  m_batch.active = false;
  m_batch.requests.clear();
  m_events.answered = m_batch.answered;
  m_events.batchDone.Set();
}

void CRj45Thread::Close() {
  m_tcpSocket.Hangup();
  if (m_batch.active) EndBatch();
  LinkEvents& events = m_events;
  delete this;
  events.closed.Set();
}

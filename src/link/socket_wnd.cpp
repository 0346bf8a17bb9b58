#include "link/socket_wnd.h"

#include <arpa/inet.h>

#include <cstring>

#include "link/rj45_thread.h"

CSocketWnd::CSocketWnd() {
  OnMessage(WM_SOCKET_CONNECT, [this](WPARAM w, LPARAM l) { return OnSocketConnect(w, l); });
  OnMessage(WM_SOCKET_DATA, [this](WPARAM w, LPARAM l) { return OnSocketData(w, l); });
  OnMessage(WM_SOCKET_CLOSE, [this](WPARAM w, LPARAM l) { return OnSocketClose(w, l); });
}

CSocketWnd::~CSocketWnd() { MessageTarget::Destroy(); }

void CSocketWnd::SetSignals(Event* reply, std::atomic<int>* connectError,
                            std::chrono::nanoseconds spin) {
  m_pReply = reply;
  m_pConnectError = connectError;
  m_tcpSocket.SetSpin(spin);
}

void CSocketWnd::SignalReply() {
  if (m_pReply) m_pReply->Set();
}

bool CSocketWnd::CreateWnd(const LinkPeer& peer) {
  if (!Create()) return false;
  m_tcpSocket.Call(htonl(peer.hostOrderAddress), Handle(), peer.port);
  return true;
}

void CSocketWnd::DestroyWindow() {
  if (Handle() == 0) return;
  m_tcpSocket.Hangup();
  m_tcpSocket.WaitForIoThread();
  MessageTarget::Destroy();
}

void CSocketWnd::Send(const void* data, std::size_t len) {
  if (!data && len) return;
  m_tcpSocket.Write(data, len);  // false while there is no connection: the request is dropped
}

void CSocketWnd::StartCapture(std::uint8_t* buffer, std::size_t size) {
  m_pCaptureBuffer = buffer;
  m_nCaptureSize = buffer ? size : 0;
  m_nCaptureOffset = 0;
  m_bCapture = true;
}

void CSocketWnd::StopCapture() { m_bCapture = false; }

LRESULT CSocketWnd::OnSocketConnect(WPARAM wParam, LPARAM lParam) {
  if (wParam != m_tcpSocket.Socket()) return 0;
  if (m_tcpSocket.OnConnect(lParam) != 0) {
    SignalReply();
  } else if (m_pConnectError) {
    // A link with events of its own tells its caller at once, so that a fleet's dead phones
    // do not each cost the whole connect wait; the error says it was no connection.
    const int error = WSAGETSELECTERROR(lParam);
    *m_pConnectError = error != 0 ? error : -1;  // -1: connected, but its thread did not start
    SignalReply();
  }
  return 0;
}

// The chunk belongs to the message and is freed when this handler returns, whatever it holds.
LRESULT CSocketWnd::OnSocketData(WPARAM wParam, LPARAM lParam) {
  const WSABUF* chunk = reinterpret_cast<const WSABUF*>(lParam);
  if (wParam != m_tcpSocket.Socket() || !chunk) return 0;
  if (m_bCapture) {
    if (chunk->len != kCaptureBlockSize) return 0;
    // A block that would pass the end of the caller's buffer is dropped.
    if (m_nCaptureSize - m_nCaptureOffset < kCaptureBlockSize) return 0;
    std::memcpy(m_pCaptureBuffer + m_nCaptureOffset, chunk->buf.get(), kCaptureBlockSize);
    m_nCaptureOffset += kCaptureBlockSize;
    SignalReply();
  } else if (chunk->len == 1 && static_cast<unsigned char>(chunk->buf[0]) == kAckByte) {
    SignalReply();
  }
  return 0;
}

LRESULT CSocketWnd::OnSocketClose(WPARAM wParam, LPARAM) {
  if (wParam == m_tcpSocket.Socket()) m_tcpSocket.Close();
  return 0;
}

// CSocketWnd: the link thread's hidden window. It holds the phone connection, receives that
// connection's notification messages, and turns exactly the replies the callers wait for into
// its link's reply event: the connect, a 128-byte block while capturing, a single 0xFF byte
// otherwise. A connect that fails leaves its error code for the caller.
//
// Threads: everything runs on the link thread that created the window.
#pragma once
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>

#include "link/link_config.h"
#include "link/tcp_socket.h"
#include "platform/event.h"
#include "platform/message_target.h"

inline constexpr std::size_t kCaptureBlockSize = 128;
inline constexpr unsigned char kAckByte = 0xFF;

class CSocketWnd : public MessageTarget {
 public:
  CSocketWnd();
  ~CSocketWnd() override;

  // Before CreateWnd: the event each reply signals, where a failed connect's error code goes
  // (may be null), and how long the connection's I/O thread spins before it sleeps.
  void SetSignals(Event* reply, std::atomic<int>* connectError, std::chrono::nanoseconds spin);

  // Creates the window on the calling MessageThread and starts connecting to peer. False only
  // when the window itself cannot be created; a connect that fails at once still leaves a
  // window (with no connection).
  bool CreateWnd(const LinkPeer& peer);
  // Runs the destruction (hang-up, then waiting for the I/O thread) and unbinds the window.
  void DestroyWindow();

  // The link thread's requests, forwarded by CRj45Thread.
  void Send(const void* data, std::size_t len);
  void StartCapture(std::uint8_t* buffer, std::size_t size);
  void StopCapture();

  CTcpSocket m_tcpSocket;

 private:
  void SignalReply();
  LRESULT OnSocketConnect(WPARAM wParam, LPARAM lParam);
  LRESULT OnSocketData(WPARAM wParam, LPARAM lParam);
  LRESULT OnSocketClose(WPARAM wParam, LPARAM lParam);

  Event* m_pReply = nullptr;
  std::atomic<int>* m_pConnectError = nullptr;
  bool m_bCapture = false;
  std::uint32_t m_nCaptureOffset = 0;
  std::uint8_t* m_pCaptureBuffer = nullptr;  // the caller's memory
  std::size_t m_nCaptureSize = 0;
};

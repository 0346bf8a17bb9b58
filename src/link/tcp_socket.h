// CTcpSocket: one TCP connection from the tool to one phone. It connects without blocking (the
// owner window's thread watches the connect and posts WM_SOCKET_CONNECT), then hands all socket
// work to an I/O thread of its own that polls the socket, the output event and the hang-up
// event, in that order. Data to send is copied into an output queue; received data and the end
// of the connection reach the owner window as posted messages (socket_messages.h).
//
// Threads: the owner's thread (a MessageThread) runs Call, OnConnect, Hangup, WaitForIoThread,
// Close and destruction; Write may be called from any thread; HandleNetworkEvent and
// HandleOutputEvent run on the I/O thread.
#pragma once
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "link/socket_messages.h"
#include "link/wsabuf.h"
#include "platform/message_target.h"
#include "platform/pooled_thread.h"
#include "platform/spin_wait.h"
#include "platform/wait_events.h"

class CTcpSocket {
 public:
  // Takes the data buffer capacity of this program's link variant (link_config.h).
  CTcpSocket();
  virtual ~CTcpSocket();
  CTcpSocket(const CTcpSocket&) = delete;
  CTcpSocket& operator=(const CTcpSocket&) = delete;

  // Starts connecting to peerAddress (network byte order) on port (0 means 8739); owner receives
  // the notification messages. True when the connect is under way.
  bool Call(std::uint32_t peerAddress, TargetHandle owner, std::uint16_t port);
  // Takes the lParam of WM_SOCKET_CONNECT. Returns the peer address when the connection is up
  // and its I/O thread runs; 0 otherwise, and the connection is then closed.
  std::uint32_t OnConnect(LPARAM lParam);
  // Copies len bytes into the output queue. False, with nothing queued, when the connection was
  // never prepared or has been closed, or when len exceeds the data buffer capacity.
  bool Write(const void* data, std::size_t len);
  // Signals the hang-up event, if there is one, so that the I/O thread ends.
  void Hangup();
  // Waits until the I/O thread, if one was started, has returned. Call after Hangup.
  void WaitForIoThread();
  // Ends the I/O thread if it still runs, then releases events, thread, queue and socket.
  void Close();

  // Before Call: how long the I/O thread stays awake after each event before it sleeps.
  void SetSpin(std::chrono::nanoseconds spin) { m_spin = spin; }

  SOCKET Socket() const { return m_hSocket; }
  const std::string& PeerText() const { return m_strPeer; }
  std::size_t BufferSize() const { return m_nBufferSize; }
  std::size_t ReadSize() const { return m_nBufferSize - 1; }

 private:
  struct NetworkEvents {
    unsigned events = 0;
    int readError = 0;
    int writeError = 0;
    int closeError = 0;
  };

  bool Prepare();
  void IoThreadMain();
  bool EnumNetworkEvents(short revents, NetworkEvents* out);
  bool HandleNetworkEvent(short revents);
  bool HandleOutputEvent();
  void ArmWriteEvent(bool armed);

  const std::size_t m_nBufferSize;
  SOCKET m_hSocket = INVALID_SOCKET;
  int m_fd = -1;
  std::uint32_t m_ulPeerAddress = 0;  // network byte order
  std::string m_strPeer;
  TargetHandle m_hOwner = 0;
  std::uint16_t m_nPort = 0;
  PooledThread m_ioThread;
  // The socket itself stands for the network event: poll reports its readiness directly.
  std::unique_ptr<PollEvent> m_pOutputEvent;  // auto-reset
  std::unique_ptr<PollEvent> m_pHangupEvent;  // manual-reset
  // Set with the hang-up event, so the I/O thread can see it between two reads without a
  // system call.
  std::atomic<bool> m_bHangupAsked{false};
  WaitList m_waitList;                       // socket, output event, hang-up event
  MessageThread* m_pSelectThread = nullptr;  // watches the connect until OnConnect
  int m_nSelectId = 0;
  std::chrono::nanoseconds m_spin = kSpinBeforeSleep;
  bool m_bWriteArmed = false;  // I/O thread: FD_WRITE is reported when the socket is writable
  bool m_bCanSend = false;     // I/O thread only
  std::deque<std::unique_ptr<WSABUF>> m_outputQueue;
  std::mutex m_queueLock;  // guards m_outputQueue and the existence of m_pOutputEvent
};

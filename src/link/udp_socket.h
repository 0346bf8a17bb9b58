// CUdpSocket: a UDP socket with an I/O thread of its own, in broadcast, multicast or unicast
// mode as the remote address chooses. Every datagram it receives from another computer is
// posted to the owner under the owner's message number (wParam: the sender's address in network
// order; lParam: a WSABUF that the message owns). Datagrams to send are queued by the owner and
// go out from the I/O thread. The I/O thread polls the socket, the output event and the stop
// event in that order, so reading and writing are served before the stop.
//
// Threads: Enter and Leave on the owner's thread; Write from any thread; everything else on the
// I/O thread.
#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

#include "link/wsabuf.h"
#include "platform/event.h"
#include "platform/message_target.h"
#include "platform/pooled_thread.h"
#include "platform/wait_events.h"

// The Phone List window's notice of one received datagram.
inline constexpr UINT WM_UDP_DATA = 0x60A;

class CUdpSocket {
 public:
  enum class Mode { kBroadcast, kMulticast, kUnicast };
  static constexpr int kLeaveWaitMs = 3000;

  CUdpSocket() = default;
  // Releases the queue's own storage only: the owner calls Leave first.
  virtual ~CUdpSocket();
  CUdpSocket(const CUdpSocket&) = delete;
  CUdpSocket& operator=(const CUdpSocket&) = delete;

  // The mode a remote address (host order) selects.
  static Mode ModeFor(std::uint32_t remoteAddress);

  // Before Enter: the local address (network order) to bind and to send multicast from. Without
  // it Enter takes the discovery default (DiscoveryLocalAddress).
  void SetLocalAddress(std::uint32_t networkOrder) { m_localAddress = networkOrder; }

  // Starts the I/O thread and returns once it has set the socket up: bound, its receive buffer
  // sized and its group joined, so a datagram that arrives from then on is received (a reply
  // to a probe sent right after). owner 0: what arrives is discarded. True when the thread was
  // started; a failing set-up is only written to the debug output.
  bool Enter(TargetHandle owner, UINT message, std::uint32_t remoteAddress, std::uint16_t port,
             std::uint32_t receiveSize);
  // Queues one datagram; the queue owns data from then on. Works before the socket exists: the
  // datagram waits for the socket to become writable.
  bool Write(std::unique_ptr<char[]> data, std::uint32_t len);
  // Signals the stop and waits for the I/O thread at most 3000 ms; a thread still busy then is
  // told to end after the event it is serving. Releases events and queue.
  void Leave();

  // Network order; valid once Enter has returned.
  std::uint32_t LocalAddress() const { return m_localAddress.value_or(0); }
  // The I/O thread's socket is set up and its loop runs ("UDP IO thread starting").
  bool Running() const { return m_bRunning; }

 private:
  struct NetworkEvents {
    unsigned events = 0;
    int readError = 0;
    int writeError = 0;
  };

  bool Prepare();
  void ReleaseEvents();
  void IoThreadMain();
  bool SetUpSocket();
  void CloseSocket();
  bool EnumNetworkEvents(short revents, NetworkEvents* out);
  bool HandleNetworkEvent(short revents);
  bool ReadData();
  bool HandleOutputEvent();
  void ArmWriteEvent(bool armed);

  int m_fd = -1;
  TargetHandle m_hOwner = 0;
  UINT m_nMessage = 0;
  std::uint32_t m_remoteAddress = 0;            // host order
  std::optional<std::uint32_t> m_localAddress;  // network order
  std::uint16_t m_nPort = 0;
  std::uint32_t m_nReceiveSize = 0;
  Mode m_mode = Mode::kUnicast;
  std::uint32_t m_destination = 0;  // network order: where every send goes
  PooledThread m_ioThread;
  std::unique_ptr<PollEvent> m_pOutputEvent;  // auto-reset
  std::unique_ptr<PollEvent> m_pStopEvent;    // manual-reset
  Event m_setUpDone{Event::kManualReset};  // SetUpSocket has returned, either way
  Event m_threadEnded{Event::kManualReset};
  std::atomic<bool> m_bForceEnd{false};  // Leave's wait ran out: end after the current event
  std::atomic<bool> m_bRunning{false};
  WaitList m_waitList;  // socket (the network event), output event, stop event
  bool m_bWriteArmed = false;
  bool m_bCanSend = false;  // I/O thread only
  std::deque<std::unique_ptr<WSABUF>> m_outputQueue;
  std::mutex m_queueLock;  // guards m_outputQueue and the existence of m_pOutputEvent
};

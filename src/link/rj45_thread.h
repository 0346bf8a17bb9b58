// The link: one TCP connection to one phone, run on the process's event loop as a small state
// machine (connecting, connected, no connection) that its caller drives from its own thread
// and that answers through the caller's LinkEvents. It knows three rules about what it
// receives: a 128-byte block while capturing, a single 0xFF byte otherwise, nothing else
// counts.
//
// Caller's side (any thread but the loop's):
//   LinkEvents events;                                    // outlives the link
//   CRj45Thread* link = CRj45Thread::Start(peer, events);  // connects to the peer
//   events.reply.Wait(2000) && events.connectError == ConnectError::kNone  // connection up?
//   link->Send(bytes, n); events.reply.Wait(10000) ...    // one request, one reply
//   link->SendEach(requests, 10000); events.batchDone.Wait(); events.answered ...
//   link->Hangup(); events.closed.Wait();                 // the object is gone
// or all of it in one go, the connect and the batch served without the caller in between:
//   CRj45Thread::Start(peer, events, LinkBatch{requests, 10000, 2000, capture, size, true});
//   events.batchDone.Wait(); events.closed.Wait(); events.connected, events.answered ...
//
// The reply event is signalled once when the connection is up, once when the connect failed
// (with connectError set), once per 128-byte chunk while capturing (after it was copied), and
// once per single 0xFF byte while not capturing; never for anything else. While a SendEach
// runs, its replies drive it instead. Start() resets the events, so a late reply of an earlier
// link never counts. Requests are sent in the order they were given; after the connection is
// lost they are dropped, and the caller's wait runs out.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "link/event_loop.h"
#include "link/link_config.h"
#include "link/link_errors.h"
#include "link/tcp_socket.h"
#include "platform/event.h"

inline constexpr std::size_t kCaptureBlockSize = 128;
inline constexpr unsigned char kAckByte = 0xFF;

// The events of one link, owned by its caller, who keeps them until the closed event has come.
struct LinkEvents {
  Event reply{Event::kAutoReset};
  Event closed{Event::kAutoReset};
  // Why the connect failed; set before reply is signalled for it. kNone while none failed.
  std::atomic<ConnectError> connectError{ConnectError::kNone};
  // The connection came up (set before reply is signalled for it, or before a batch that waited
  // for it goes on).
  std::atomic<bool> connected{false};
  // A SendEach has ended; answered then tells how many of its replies came.
  Event batchDone{Event::kAutoReset};
  std::atomic<std::size_t> answered{0};
  // The last batch ended because its totalMs ran out.
  std::atomic<bool> overran{false};
};

// One request of a SendEach: bytes the caller keeps unchanged until the batch has ended.
struct LinkRequest {
  const void* data = nullptr;
  std::size_t size = 0;
};

// A whole batch for Start: the requests, each reply's wait, and what comes before and after.
struct LinkBatch {
  std::vector<LinkRequest> requests;
  int replyMs = 10000;
  // The batch first waits this long for the connection, which then signals no reply of its
  // own; a failed connect ends the batch at once (with connectError set).
  int connectMs = 2000;
  // Capture is on for the batch (see Capture); none: off.
  std::uint8_t* capture = nullptr;
  std::size_t captureSize = 0;
  // The link hangs up once the batch has ended: closed is signalled before batchDone.
  bool hangUpAfter = false;
  // The whole batch (connection included) ends after this long, however its replies come;
  // 0: no such bound.
  int totalMs = 0;
};

class CRj45Thread final : private CTcpSocket::Owner {
 public:
  // Creates a link on the process's event loop and starts connecting to peer. nullptr when
  // there is no event loop (then no closed event follows).
  static CRj45Thread* Start(const LinkPeer& peer, LinkEvents& events);
  // The same on a loop of the caller's (one it drives itself, say: its waits for the events
  // are then its loop's RunUntil). nullptr when that loop does not run.
  static CRj45Thread* Start(EventLoop& loop, const LinkPeer& peer, LinkEvents& events);
  // The same, with the whole batch handed over at once. With hangUpAfter the caller forgets
  // the link: it is gone once batchDone is signalled.
  static CRj45Thread* Start(const LinkPeer& peer, LinkEvents& events, LinkBatch batch);

  // The caller's requests, served on the loop in the order they were given.
  // Sends len bytes (at most the data buffer capacity: 1536 in Telvira, 180 in Loadmule; a
  // longer request is refused). The bytes stay unchanged until the reply has come.
  void Send(const void* data, std::size_t len);
  // Sends one byte: the low 8 bits of command.
  void Command(unsigned command);
  // Switches capture on: each 128-byte chunk is copied to buffer at the next offset (from 0),
  // and one that would pass buffer + size is dropped (no reply). The buffer is written on the
  // loop only; keep it until capture is off and the last reply has come, or until closed.
  void Capture(std::uint8_t* buffer, std::size_t size);
  void StopCapture();
  // Sends each request once the reply to the one before has come, waiting at most replyMs for
  // each reply; then sets events.answered and signals events.batchDone. A reply pending from
  // before counts for the first request, as it would for a caller's own wait.
  void SendEach(std::vector<LinkRequest> requests, int replyMs);
  // Closes the connection and frees the link; events.closed is signalled once it is gone.
  void Hangup();

 private:
  CRj45Thread(EventLoop& loop, const LinkPeer& peer, LinkEvents& events);
  ~CRj45Thread();

  // On the loop.
  void Connect();
  void OnSocketConnect(ConnectError error) override;
  void OnSocketData(const std::uint8_t* data, std::size_t len) override;
  void OnSocketClose() override {}
  void SignalReply();
  void StartBatch(LinkBatch batch);
  void SendBatchRequest();
  void OnBatchReply();
  void EndBatch();
  void Close();

  struct Batch {
    bool active = false;
    bool awaitingConnect = false;
    bool hangUpAfter = false;
    std::vector<LinkRequest> requests;
    int replyMs = 0;
    std::size_t answered = 0;
    EventLoop::TimerId timer = 0;
    EventLoop::TimerId deadline = 0;
  };

  // The caller's own descriptor of the connection, so that its requests go out without a trip
  // through the loop: handed over as the connection comes up (before reply), closed by the
  // caller's Hangup. -1: none (requests go through the loop).
  std::atomic<int> callerFd_{-1};
  bool callerQueues_ = false;  // caller only: a request waits on the loop, so all go there

  // Caller's thread: sends directly when it can; false when the request must go via the loop.
  bool SendDirect(const void* data, std::size_t len);

  EventLoop& loop_;
  const LinkPeer peer_;
  LinkEvents& events_;
  CTcpSocket tcpSocket_;
  bool capturing_ = false;
  std::uint32_t captureOffset_ = 0;
  std::uint8_t* captureBuffer_ = nullptr;  // the caller's memory
  std::size_t captureSize_ = 0;
  Batch batch_;
};

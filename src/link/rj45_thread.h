// The link: one TCP connection to one phone, run by a link thread that other threads drive
// with thread messages and two events: the link's own reply and closed events (LinkEvents,
// owned by the caller), or the process-wide hLinkReply and hLinkClosed for code that runs one
// link at a time (the loader).
//
// Caller's side (any thread but the link's own):
//   LinkEvents events;                                   // outlives the link
//   CRj45Thread* link = CRj45Thread::Start(peer, events); // connects to the peer
//   events.reply.Wait(2000)                              // connection up?
//   link->PostThreadMessage(WM_RJ45_SEND, n, (LPARAM)bytes); events.reply.Wait(10000) ...
//   link->PostThreadMessage(WM_RJ45_HANGUP, 0, 0); events.closed.Wait(); // object is gone
//
// The thread messages:
//   WM_RJ45_HANGUP   wParam 0, lParam 0: close the connection and end the link thread.
//   WM_RJ45_SEND     wParam byte count (at most the data buffer capacity: 1536 in Telvira,
//                    180 in Loadmule; a longer request is refused), lParam pointer to the
//                    bytes, which the caller keeps unchanged until the reply comes.
//   WM_RJ45_COMMAND  wParam's low 8 bits are the one byte to send; lParam 0.
//   WM_RJ45_CAPTURE  wParam = the capture buffer's size in bytes, lParam = the buffer: a
//                    non-zero size switches capture on (offset back to 0); wParam 0 switches
//                    it off. The setting run passes 8192 and its 8192-byte block buffer.
//                    A 128-byte block that would pass the end of the buffer is dropped (no
//                    hLinkReply). The buffer is written on the link thread only; keep it until
//                    the last expected hLinkReply has come and capture is off, or until
//                    hLinkClosed.
//
// The reply event is signalled once when the connection is up, once per 128-byte chunk while
// capturing (after it was copied), and once per single 0xFF byte while not capturing; never
// for anything else. Start() resets it, so a late reply of an earlier link never counts.
// The closed event is signalled once per link object, after its thread, window and connection
// are gone. Links with events of their own may run side by side; the process-wide events
// serve one link at a time.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>

#include "link/link_config.h"
#include "link/socket_wnd.h"
#include "platform/event.h"
#include "platform/message_thread.h"
#include "platform/win_types.h"

inline constexpr UINT WM_RJ45_HANGUP = 0x501;
inline constexpr UINT WM_RJ45_SEND = 0x502;
inline constexpr UINT WM_RJ45_COMMAND = 0x503;
inline constexpr UINT WM_RJ45_CAPTURE = 0x504;

// Process-wide link events, created by CreateLinkEvents() at start-up (after WinSock2Init)
// and closed by CloseLinkEvents() at the end.
extern Event* hLinkReply;   // auto-reset
extern Event* hLinkClosed;  // auto-reset
bool CreateLinkEvents();
void CloseLinkEvents();

// The events of one link, owned by its caller, who keeps them until the closed event has come.
struct LinkEvents {
  LinkEvents();
  Event reply{Event::kAutoReset};
  Event closed{Event::kAutoReset};
  // Why the connect failed (the select reply's error code, WSAECONNREFUSED for a refusal, -1
  // for a connection whose I/O thread could not start); 0 while none has failed. A failed
  // connect sets it and then signals reply, so the caller need not wait its time-out: a reply
  // with connectError set means no connection. Start() clears it.
  std::atomic<int> connectError{0};
  // How long the link's threads and the caller's reply waits stay awake before they sleep:
  // worth it for one link whose replies come within microseconds, not for many slower ones.
  void SetSpin(std::chrono::nanoseconds spin);
  std::chrono::nanoseconds Spin() const { return m_spin; }

 private:
  std::chrono::nanoseconds m_spin;
};

// What a link signals; the process-wide events when a link has none of its own.
struct LinkSignals {
  Event* reply = nullptr;
  Event* closed = nullptr;
  std::atomic<int>* connectError = nullptr;
};

class CRj45Thread {
 public:
  // Creates a link object and starts its thread, which creates the hidden window that connects
  // to peer. Returns nullptr when no thread could be started (no hLinkClosed follows then). The
  // object deletes itself when its thread ends, then signals hLinkClosed.
  static CRj45Thread* Start(const LinkPeer& peer);
  // The same with the link's own events, which must outlive the link (until events.closed).
  static CRj45Thread* Start(const LinkPeer& peer, LinkEvents& events);

  // Posts a thread message to the link thread; false when its loop has ended. Callers post only
  // between Start and their hang-up: after hLinkClosed the object is gone.
  bool PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam);

  virtual ~CRj45Thread();

 protected:
  CRj45Thread(const LinkPeer& peer, const LinkSignals& signals, std::chrono::nanoseconds spin);
  // On the link thread: creates the hidden window; false ends the thread at once.
  virtual bool InitInstance();
  virtual int ExitInstance();

 private:
  static CRj45Thread* Start(const LinkPeer& peer, const LinkSignals& signals,
                            std::chrono::nanoseconds spin);
  void ThreadMain();
  LRESULT OnHangup(WPARAM wParam, LPARAM lParam);
  LRESULT OnSend(WPARAM wParam, LPARAM lParam);
  LRESULT OnCommand(WPARAM wParam, LPARAM lParam);
  LRESULT OnCapture(WPARAM wParam, LPARAM lParam);

  LinkPeer m_peer;
  LinkSignals m_signals;
  MessageThread m_thread;
  CSocketWnd m_wndSocket;  // destroyed before the thread it is bound to
};

// The link: one TCP connection to one phone, run by a link thread that other threads drive
// with thread messages and two process-wide events (hLinkReply, hLinkClosed).
//
// Caller's side (any thread but the link's own):
//   CRj45Thread* link = CRj45Thread::Start(peer);       // connects to the peer
//   hLinkReply->Wait(2000)                               // connection up?
//   link->PostThreadMessage(WM_RJ45_SEND, n, (LPARAM)bytes); hLinkReply->Wait(10000) ...
//   link->PostThreadMessage(WM_RJ45_HANGUP, 0, 0); hLinkClosed->Wait(); // object is gone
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
// hLinkReply is signalled once when the connection is up, once per 128-byte chunk while
// capturing (after it was copied), and once per single 0xFF byte while not capturing; never
// for anything else. Start() resets it, so a late reply of an earlier link never counts.
// hLinkClosed is signalled once per link object, after its thread, window and connection are
// gone. A process runs at most one link at a time.
#pragma once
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

class CRj45Thread {
 public:
  // Creates a link object and starts its thread, which creates the hidden window that connects
  // to peer. Returns nullptr when no thread could be started (no hLinkClosed follows then). The
  // object deletes itself when its thread ends, then signals hLinkClosed.
  static CRj45Thread* Start(const LinkPeer& peer);

  // Posts a thread message to the link thread; false when its loop has ended. Callers post only
  // between Start and their hang-up: after hLinkClosed the object is gone.
  bool PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam);

  virtual ~CRj45Thread();

 protected:
  explicit CRj45Thread(const LinkPeer& peer);
  // On the link thread: creates the hidden window; false ends the thread at once.
  virtual bool InitInstance();
  virtual int ExitInstance();

 private:
  void ThreadMain();
  LRESULT OnHangup(WPARAM wParam, LPARAM lParam);
  LRESULT OnSend(WPARAM wParam, LPARAM lParam);
  LRESULT OnCommand(WPARAM wParam, LPARAM lParam);
  LRESULT OnCapture(WPARAM wParam, LPARAM lParam);

  LinkPeer m_peer;
  MessageThread m_thread;
  CSocketWnd m_wndSocket;  // destroyed before the thread it is bound to
};

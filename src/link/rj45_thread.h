// The link: one TCP connection to one phone, run by a link thread that other threads drive
// with thread messages and two process-wide events (hLinkReply, hLinkClosed).
//
// Caller's side (any thread but the link's own):
//   CRj45Thread* link = CRj45Thread::Start();           // connects to the peer
//   hLinkReply->Wait(2000)                               // connection up?
//   link->PostThreadMessage(WM_RJ45_SEND, n, (LPARAM)bytes); hLinkReply->Wait(10000) ...
//   link->PostThreadMessage(WM_RJ45_HANGUP, 0, 0); hLinkClosed->Wait(); // object is gone
#pragma once
#include <cstdint>

#include "platform/event.h"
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
  // Creates a link object and starts its thread, which creates the hidden window that connects.
  // Telvira's link reads the peer from the profile ("Peer"/"IPAddress", "Peer"/"Port");
  // Loadmule's from its process-wide phone address. Returns nullptr when no thread could be
  // started. The object deletes itself when its thread ends, then signals hLinkClosed.
  static CRj45Thread* Start();

  // Posts a thread message to the link thread; false when the thread is gone.
  bool PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam);

  virtual ~CRj45Thread();

 protected:
  CRj45Thread();
};

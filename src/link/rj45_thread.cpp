#include "link/rj45_thread.h"

#include <mutex>
#include <new>
#include <unordered_set>

#include "platform/spin_wait.h"

Event* hLinkReply = nullptr;
Event* hLinkClosed = nullptr;

namespace {

// The link objects whose thread still runs. A caller may hold the pointer of a link that has
// deleted itself (its thread ended on its own), so posting checks here first; the object
// leaves this set, under the lock, before it is freed.
struct LiveLinks {
  std::mutex mutex;
  std::unordered_set<const CRj45Thread*> links;
};

LiveLinks& Live() {
  static LiveLinks live;
  return live;
}

}  // namespace

bool CreateLinkEvents() {
  CloseLinkEvents();
  hLinkReply = new Event(Event::kAutoReset);
  hLinkClosed = new Event(Event::kAutoReset);
  // Replies usually follow a request within tens of microseconds.
  hLinkReply->SetSpin(kSpinBeforeSleep);
  return true;
}

void CloseLinkEvents() {
  delete hLinkReply;
  delete hLinkClosed;
  hLinkReply = nullptr;
  hLinkClosed = nullptr;
}

LinkEvents::LinkEvents() { SetSpin(kSpinBeforeSleep); }

void LinkEvents::SetSpin(std::chrono::nanoseconds spin) {
  m_spin = spin;
  reply.SetSpin(spin);
}

CRj45Thread::CRj45Thread(const LinkPeer& peer, const LinkSignals& signals,
                         std::chrono::nanoseconds spin)
    : m_peer(peer), m_signals(signals) {
  m_thread.SetSpin(spin);
  m_wndSocket.SetSignals(signals.reply, signals.connectError, spin);
  m_thread.OnThreadMessage(WM_RJ45_HANGUP, [this](WPARAM w, LPARAM l) { return OnHangup(w, l); });
  m_thread.OnThreadMessage(WM_RJ45_SEND, [this](WPARAM w, LPARAM l) { return OnSend(w, l); });
  m_thread.OnThreadMessage(WM_RJ45_COMMAND, [this](WPARAM w, LPARAM l) { return OnCommand(w, l); });
  m_thread.OnThreadMessage(WM_RJ45_CAPTURE, [this](WPARAM w, LPARAM l) { return OnCapture(w, l); });
}

CRj45Thread::~CRj45Thread() = default;

CRj45Thread* CRj45Thread::Start(const LinkPeer& peer) {
  return Start(peer, LinkSignals{hLinkReply, hLinkClosed, nullptr}, kSpinBeforeSleep);
}

CRj45Thread* CRj45Thread::Start(const LinkPeer& peer, LinkEvents& events) {
  return Start(peer, LinkSignals{&events.reply, &events.closed, &events.connectError},
               events.Spin());
}

CRj45Thread* CRj45Thread::Start(const LinkPeer& peer, const LinkSignals& signals,
                                std::chrono::nanoseconds spin) {
  // Whatever an earlier link left pending must not count as this link's connection.
  if (signals.reply) signals.reply->Reset();
  if (signals.connectError) *signals.connectError = 0;

  CRj45Thread* link = new (std::nothrow) CRj45Thread(peer, signals, spin);
  if (!link) return nullptr;
  {
    std::lock_guard lock(Live().mutex);
    Live().links.insert(link);
  }
  if (!link->m_thread.Start([link] { link->ThreadMain(); })) {
    {
      std::lock_guard lock(Live().mutex);
      Live().links.erase(link);
    }
    delete link;  // never ran: no hLinkClosed for it
    return nullptr;
  }
  return link;
}

bool CRj45Thread::PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  std::lock_guard lock(Live().mutex);
  if (!Live().links.count(this)) return false;
  return m_thread.PostThreadMessage(message, wParam, lParam);
}

bool CRj45Thread::InitInstance() { return m_wndSocket.CreateWnd(m_peer); }

int CRj45Thread::ExitInstance() { return 0; }

// Link thread: the whole life of the link, ending with the object freeing itself.
void CRj45Thread::ThreadMain() {
  if (InitInstance()) m_thread.Run();
  ExitInstance();
  {
    std::lock_guard lock(Live().mutex);
    Live().links.erase(this);
  }
  Event* closed = m_signals.closed;
  delete this;  // the window and its connection go with it
  if (closed) closed->Set();
}

// The window is the thread's main window: destroying it ends the message loop.
LRESULT CRj45Thread::OnHangup(WPARAM, LPARAM) {
  m_wndSocket.DestroyWindow();
  m_thread.Quit();
  return 0;
}

LRESULT CRj45Thread::OnSend(WPARAM wParam, LPARAM lParam) {
  m_wndSocket.Send(reinterpret_cast<const void*>(lParam), wParam);
  return 0;
}

LRESULT CRj45Thread::OnCommand(WPARAM wParam, LPARAM) {
  const unsigned char byte = static_cast<unsigned char>(wParam & 0xFF);
  m_wndSocket.Send(&byte, 1);
  return 0;
}

LRESULT CRj45Thread::OnCapture(WPARAM wParam, LPARAM lParam) {
  if (wParam != 0)
    m_wndSocket.StartCapture(reinterpret_cast<std::uint8_t*>(lParam), wParam);
  else
    m_wndSocket.StopCapture();
  return 0;
}

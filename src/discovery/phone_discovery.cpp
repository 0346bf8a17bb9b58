#include "discovery/phone_discovery.h"

#include <cstring>
#include <thread>

#include "link/udp_socket.h"
#include "platform/event.h"

namespace {
constexpr UINT WM_DISCOVERY_RUN = 0x7101;  // lParam: std::function<void()>*, owned
constexpr std::size_t kProbeBufferSize = 32;
}  // namespace

PhoneDiscovery::PhoneDiscovery() {
  m_window.OnMessage(WM_UDP_DATA, [this](WPARAM w, LPARAM l) {
    OnPhoneReply(w, l);
    return LRESULT{0};
  });
}

PhoneDiscovery::~PhoneDiscovery() { Stop(); }

void PhoneDiscovery::RunHere(std::function<void()> job) {
  Event done(Event::kManualReset);
  auto wrapped = std::make_unique<std::function<void()>>([&] {
    job();
    done.Set();
  });
  std::function<void()>* raw = wrapped.get();
  if (!m_pThread->PostThreadMessage(WM_DISCOVERY_RUN, 0, reinterpret_cast<LPARAM>(raw),
                                    MakeOwnedParam(std::move(wrapped))))
    return;
  done.Wait();
}

bool PhoneDiscovery::Start(std::optional<std::uint32_t> localAddress) {
  if (m_pThread) return false;
  auto thread = std::make_unique<MessageThread>();
  thread->OnThreadMessage(WM_DISCOVERY_RUN, [](WPARAM, LPARAM l) {
    (*reinterpret_cast<std::function<void()>*>(l))();
    return LRESULT{0};
  });
  if (!thread->StartLoop()) return false;
  m_pThread = std::move(thread);
  RunHere([this, localAddress] {
    m_window.Create();
    EnterListener(localAddress);
    SendProbe();
  });
  return true;
}

void PhoneDiscovery::Refresh(std::optional<std::uint32_t> localAddress) {
  if (!m_pThread) return;
  RunHere([this, localAddress] {
    {
      std::lock_guard lock(m_mutex);
      m_rows.Clear();
    }
    Push({DiscoveryEvent::Kind::kListCleared, -1, {}, std::chrono::steady_clock::now()});
    if (localAddress && *localAddress != m_localAddress) EnterListener(localAddress);
    SendProbe();
  });
}

void PhoneDiscovery::Stop() {
  if (!m_pThread) return;
  RunHere([this] {
    if (m_pListener) m_pListener->Leave();
    m_pListener.reset();
    m_window.Destroy();
    m_pThread->Quit();
  });
  m_pThread.reset();  // waits for the thread; replies still queued are dropped and freed
}

void PhoneDiscovery::EnterListener(std::optional<std::uint32_t> localAddress) {
  if (m_pListener) m_pListener->Leave();
  m_pListener = std::make_unique<CUdpSocket>();
  if (localAddress) m_pListener->SetLocalAddress(*localAddress);
  // Enter returns with the listener bound and its buffer sized, so the replies to the probe
  // that follows find it ready however soon they come.
  m_pListener->Enter(m_window.Handle(), WM_UDP_DATA, kListenerRemote, kReplyPort,
                     kReplyReceiveSize);
  m_localAddress = m_pListener->LocalAddress();
}

void PhoneDiscovery::SendProbe() {
  // The probe socket lives for this one probe. Nothing is expected on it, so it has no owner
  // and what reaches it is discarded.
  CUdpSocket probe;
  probe.SetLocalAddress(m_localAddress);
  probe.Enter(0, 0, kDiscoveryGroup, kProbePort, kReplyReceiveSize);
  auto buffer = std::make_unique<char[]>(kProbeBufferSize);
  std::memcpy(buffer.get(), kDiscoveryProbe.data(), kDiscoveryProbe.size());
  {
    std::lock_guard lock(m_mutex);
    m_probeSentAt = std::chrono::steady_clock::now();
  }
  probe.Write(std::move(buffer), static_cast<std::uint32_t>(kDiscoveryProbe.size()));
  std::this_thread::yield();
  // The socket's thread serves writing before its stop, so the probe goes out first.
  probe.Leave();
}

void PhoneDiscovery::OnPhoneReply(WPARAM sender, LPARAM lParam) {
  const auto* datagram = reinterpret_cast<const WSABUF*>(lParam);
  const std::optional<PhoneRow> row =
      DecodePhoneReply(datagram->buf.get(), datagram->len, static_cast<std::uint32_t>(sender));
  if (!row) return;
  int index = -1;
  {
    std::lock_guard lock(m_mutex);
    if (!m_rows.AddPhoneRow(*row)) return;
    index = static_cast<int>(m_rows.Count()) - 1;
  }
  Push({DiscoveryEvent::Kind::kPhoneListed, index, *row, std::chrono::steady_clock::now()});
}

void PhoneDiscovery::Push(DiscoveryEvent event) {
  bool wasEmpty = false;
  {
    std::lock_guard lock(m_mutex);
    wasEmpty = m_events.empty();
    m_events.push_back(std::move(event));
  }
  m_changed.notify_all();
  if (wasEmpty && m_wake) m_wake();
}

std::vector<DiscoveryEvent> PhoneDiscovery::TakeEvents() {
  std::lock_guard lock(m_mutex);
  std::vector<DiscoveryEvent> taken(std::make_move_iterator(m_events.begin()),
                                    std::make_move_iterator(m_events.end()));
  m_events.clear();
  return taken;
}

bool PhoneDiscovery::WaitForEvent(int timeoutMs) {
  std::unique_lock lock(m_mutex);
  return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                            [this] { return !m_events.empty(); });
}

std::vector<PhoneRow> PhoneDiscovery::Rows() const {
  std::lock_guard lock(m_mutex);
  return m_rows.Rows();
}

std::chrono::steady_clock::time_point PhoneDiscovery::ProbeSentAt() const {
  std::lock_guard lock(m_mutex);
  return m_probeSentAt;
}

#include "discovery/phone_discovery.h"

#include <cstring>

#include "link/event_loop.h"
#include "link/udp_socket.h"

namespace {
constexpr std::size_t kProbeBufferSize = 32;
}  // namespace

PhoneDiscovery::PhoneDiscovery() = default;

PhoneDiscovery::~PhoneDiscovery() { Stop(); }

bool PhoneDiscovery::Start(std::optional<std::uint32_t> localAddress) {
  if (m_pLoop) return false;
  m_pLoop = EventLoop::Shared();
  if (!m_pLoop) return false;
  // The listener is bound and has joined before the probe leaves, so no early reply is lost.
  m_pLoop->RunAndWait([this, localAddress] {
    EnterListener(localAddress);
    SendProbe();
  });
  return true;
}

void PhoneDiscovery::Refresh(std::optional<std::uint32_t> localAddress) {
  if (!m_pLoop) return;
  m_pLoop->RunAndWait([this, localAddress] {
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
  if (!m_pLoop) return;
  // Replies not yet taken off the socket are dropped with it.
  m_pLoop->RunAndWait([this] {
    if (m_pListener) m_pListener->Leave();
    m_pListener.reset();
  });
  m_pLoop = nullptr;
}

void PhoneDiscovery::EnterListener(std::optional<std::uint32_t> localAddress) {
  if (m_pListener) m_pListener->Leave();
  m_pListener = std::make_unique<CUdpSocket>();
  if (localAddress) m_pListener->SetLocalAddress(*localAddress);
  // Enter returns with the listener bound and its buffer sized, so the replies to the probe
  // that follows find it ready however soon they come.
  m_pListener->Enter([this](std::uint32_t sender, const std::uint8_t* data,
                            std::size_t len) { OnPhoneReply(sender, data, len); },
                     kListenerRemote, kReplyPort, kReplyReceiveSize);
  m_localAddress = m_pListener->LocalAddress();
}

void PhoneDiscovery::SendProbe() {
  // The probe socket lives for this one probe. Nothing is expected on it, so it has no owner
  // and what reaches it is discarded.
  CUdpSocket probe;
  probe.SetLocalAddress(m_localAddress);
  probe.Enter(nullptr, kDiscoveryGroup, kProbePort, kReplyReceiveSize);
  auto buffer = std::make_unique<char[]>(kProbeBufferSize);
  std::memcpy(buffer.get(), kDiscoveryProbe.data(), kDiscoveryProbe.size());
  {
    std::lock_guard lock(m_mutex);
    m_probeSentAt = std::chrono::steady_clock::now();
  }
  probe.Write(std::move(buffer), static_cast<std::uint32_t>(kDiscoveryProbe.size()));
  // On the loop the probe went out as it was written (or waits for the socket to take it,
  // which Leave tries once more).
  probe.Leave();
}

void PhoneDiscovery::OnPhoneReply(std::uint32_t sender, const std::uint8_t* data, std::size_t len) {
  const std::optional<PhoneRow> row = DecodePhoneReply(reinterpret_cast<const char*>(data),
                                                       static_cast<std::uint32_t>(len), sender);
  if (!row) return;
  const auto now = std::chrono::steady_clock::now();
  int index = -1;
  bool becameFull = false;
  {
    std::lock_guard lock(m_mutex);
    // A reply before any probe went out, or long after the last one, answers no probe of ours:
    // anyone on the LAN may send one.
    if (m_probeSentAt == std::chrono::steady_clock::time_point{} ||
        now - m_probeSentAt > m_answerWait) {
      ++m_lateReplies;
      return;
    }
    const bool wasFull = m_rows.Full();
    if (!m_rows.AddPhoneRow(*row)) {
      becameFull = !wasFull && m_rows.Full();
      if (!becameFull) return;
    } else {
      index = static_cast<int>(m_rows.Count()) - 1;
    }
  }
  if (becameFull)
    Push({DiscoveryEvent::Kind::kListFull, -1, *row, now});
  else
    Push({DiscoveryEvent::Kind::kPhoneListed, index, *row, now});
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

bool PhoneDiscovery::ListFull() const {
  std::lock_guard lock(m_mutex);
  return m_rows.Full();
}

std::size_t PhoneDiscovery::LateReplies() const {
  std::lock_guard lock(m_mutex);
  return m_lateReplies;
}

std::vector<PhoneRow> PhoneDiscovery::Rows() const {
  std::lock_guard lock(m_mutex);
  return m_rows.Rows();
}

std::chrono::steady_clock::time_point PhoneDiscovery::ProbeSentAt() const {
  std::lock_guard lock(m_mutex);
  return m_probeSentAt;
}

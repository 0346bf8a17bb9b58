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
  if (loop_) return false;
  loop_ = EventLoop::Shared();
  if (!loop_) return false;
  // The listener is bound and has joined before the probe leaves, so no early reply is lost.
  loop_->RunAndWait([this, localAddress] {
    EnterListener(localAddress);
    SendProbe();
  });
  return true;
}

void PhoneDiscovery::Refresh(std::optional<std::uint32_t> localAddress) {
  if (!loop_) return;
  loop_->RunAndWait([this, localAddress] {
    {
      std::lock_guard lock(mutex_);
      rows_.Clear();
    }
    Push({DiscoveryEvent::Kind::kListCleared, -1, {}, std::chrono::steady_clock::now()});
    if (localAddress && *localAddress != localAddress_) EnterListener(localAddress);
    SendProbe();
  });
}

void PhoneDiscovery::Stop() {
  if (!loop_) return;
  // Replies not yet taken off the socket are dropped with it.
  loop_->RunAndWait([this] {
    if (listener_) listener_->Leave();
    listener_.reset();
  });
  loop_ = nullptr;
}

void PhoneDiscovery::EnterListener(std::optional<std::uint32_t> localAddress) {
  if (listener_) listener_->Leave();
  listener_ = std::make_unique<CUdpSocket>();
  if (localAddress) listener_->SetLocalAddress(*localAddress);
  // Enter returns with the listener bound and its buffer sized, so the replies to the probe
  // that follows find it ready however soon they come.
  listener_->Enter([this](std::uint32_t sender, const std::uint8_t* data,
                          std::size_t len) { OnPhoneReply(sender, data, len); },
                   kListenerRemote, kReplyPort, kReplyReceiveSize);
  localAddress_ = listener_->LocalAddress();
}

void PhoneDiscovery::SendProbe() {
  // The probe socket lives for this one probe. Nothing is expected on it, so it has no owner
  // and what reaches it is discarded.
  CUdpSocket probe;
  probe.SetLocalAddress(localAddress_);
  probe.Enter(nullptr, kDiscoveryGroup, kProbePort, kReplyReceiveSize);
  auto buffer = std::make_unique<char[]>(kProbeBufferSize);
  std::memcpy(buffer.get(), kDiscoveryProbe.data(), kDiscoveryProbe.size());
  {
    std::lock_guard lock(mutex_);
    probeSentAt_ = std::chrono::steady_clock::now();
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
    std::lock_guard lock(mutex_);
    // A reply before any probe went out, or long after the last one, answers no probe of ours:
    // anyone on the LAN may send one.
    if (probeSentAt_ == std::chrono::steady_clock::time_point{} ||
        now - probeSentAt_ > answerWait_) {
      ++lateReplies_;
      return;
    }
    const bool wasFull = rows_.Full();
    if (!rows_.AddPhoneRow(*row)) {
      becameFull = !wasFull && rows_.Full();
      if (!becameFull) return;
    } else {
      index = static_cast<int>(rows_.Count()) - 1;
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
    std::lock_guard lock(mutex_);
    wasEmpty = events_.empty();
    events_.push_back(std::move(event));
  }
  changed_.notify_all();
  if (wasEmpty && wake_) wake_();
}

std::vector<DiscoveryEvent> PhoneDiscovery::TakeEvents() {
  std::lock_guard lock(mutex_);
  std::vector<DiscoveryEvent> taken(std::make_move_iterator(events_.begin()),
                                    std::make_move_iterator(events_.end()));
  events_.clear();
  return taken;
}

bool PhoneDiscovery::WaitForEvent(int timeoutMs) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                           [this] { return !events_.empty(); });
}

bool PhoneDiscovery::ListFull() const {
  std::lock_guard lock(mutex_);
  return rows_.Full();
}

std::size_t PhoneDiscovery::LateReplies() const {
  std::lock_guard lock(mutex_);
  return lateReplies_;
}

std::vector<PhoneRow> PhoneDiscovery::Rows() const {
  std::lock_guard lock(mutex_);
  return rows_.Rows();
}

std::chrono::steady_clock::time_point PhoneDiscovery::ProbeSentAt() const {
  std::lock_guard lock(mutex_);
  return probeSentAt_;
}

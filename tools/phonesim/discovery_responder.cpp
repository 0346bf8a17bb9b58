/*
 * Answers discovery probes for the whole simulated fleet through two UDP sockets, one that listens
 * on the multicast group and one that sends. Start opens and watches both; from then on the event
 * loop drives everything. A valid probe runs through OnProbe to Answer, which builds a datagram
 * for each phone that is to reply and puts it on one shared queue, at once or from a timer. Send
 * empties that queue in order and, when the socket is full, waits for the loop to report room.
 */
#include "discovery_responder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "phone_mac.h"
#include "send_from.h"

namespace phonesim {

namespace {

constexpr std::uint32_t kGroup = 0xE0010205;  // 224.1.2.5
constexpr int kProbePort = 1025;
constexpr int kReplyPort = 1030;
constexpr const char kProbe[] = "Hello, world!";
// Leaves out the literal's terminating zero: a probe is exactly these 13 bytes.
constexpr std::size_t kProbeSize = sizeof kProbe - 1;
constexpr std::size_t kReplySize = 61;
constexpr const char kTypeVersion[] = "ORVO-IP520 V2.2.0";

// Clips text to its field and writes no terminator; a shorter text ends in a zero only because the
// buffer starts zeroed. The caller keeps at + field inside bytes.
void Put(std::vector<std::uint8_t>& bytes, std::size_t at, const std::string& text,
         std::size_t field) {
  for (std::size_t i = 0; i < text.size() && i < field; ++i)
    bytes[at + i] = static_cast<std::uint8_t>(text[i]);
}

}  // namespace

std::string SimulatedPhoneNumber(std::uint32_t address) {
  return std::to_string(((address >> 8) & 0xFF) * 1000 + (address & 0xFF));
}

// Layout: address at 0-3, MAC at 4-9, type and version at 10-39, number at 40-59, IP type at 60. A
// claimed address changes bytes 0-3 only; MAC and number still come from the phone's own address.
std::vector<std::uint8_t> DiscoveryReply(std::uint32_t address, const DiscoveryFaults& faults) {
  std::vector<std::uint8_t> bytes(kReplySize, 0);
  const std::uint32_t carried = faults.claimAddress != 0 ? faults.claimAddress : address;
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(carried >> (24 - 8 * i));
  const std::array<std::uint8_t, 6> mac = PhoneMac(address);
  std::memcpy(&bytes[4], mac.data(), mac.size());
  std::string typeVersion = kTypeVersion;
  std::string number = SimulatedPhoneNumber(address);
  if (faults.nonAscii) typeVersion = "ORVO-\xB1\xB2\xB3 V2.2\xFF\x80";
  // Runs after the non-ASCII swap so that both faults can combine. The 17-character default text
  // gets 13 X's to fill its 30 bytes.
  if (faults.unterminated) {
    typeVersion.resize(30, 'X');
    number.resize(20, '9');
  }
  Put(bytes, 10, typeVersion, 30);
  Put(bytes, 40, number, 20);
  bytes[60] = static_cast<std::uint8_t>(faults.ipType);
  // Comes last, as the writes above need all 61 bytes. A size of 20 ends the reply inside the type
  // text, 0 gives an empty datagram, and -1 leaves it whole.
  if (faults.replySize >= 0) bytes.resize(static_cast<std::size_t>(faults.replySize), 0);
  return bytes;
}

DiscoveryResponder::DiscoveryResponder(EventLoop& loop, const Options& options)
    : loop_(loop), options_(options) {}

// Unwatches before closing, as EventLoop requires. The 0 and -1 checks let this clean up after a
// Start that failed halfway.
DiscoveryResponder::~DiscoveryResponder() {
  if (probeWatch_ != 0) loop_.Unwatch(probeWatch_);
  if (sendWatch_ != 0) loop_.Unwatch(sendWatch_);
  if (probeFd_ >= 0) close(probeFd_);
  if (sendFd_ >= 0) close(sendFd_);
}

bool DiscoveryResponder::Start(std::string& error) {
  probeFd_ = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  sendFd_ = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (probeFd_ < 0 || sendFd_ < 0) {
    error = std::string("discovery socket: ") + std::strerror(errno);
    return false;
  }
  const int one = 1;
  setsockopt(probeFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  // Room for a thousand replies queued at once.
  const int sendBuffer = 4 << 20;
  setsockopt(sendFd_, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
  sockaddr_in bound{};
  bound.sin_family = AF_INET;
  bound.sin_port = htons(kProbePort);
  // Binding to the group address rather than to any address keeps datagrams sent straight to a
  // phone's own address out of this socket.
  bound.sin_addr.s_addr = htonl(kGroup);
  if (bind(probeFd_, reinterpret_cast<const sockaddr*>(&bound), sizeof bound) != 0) {
    error = std::string("discovery bind: ") + std::strerror(errno);
    return false;
  }
  // Every phone joins the group on its own address's interface; phones that share an interface
  // share the membership (the system reports it as taken).
  bool joined = false;
  for (const PhoneSetup& phone : options_.phones) {
    ip_mreq join{};
    join.imr_multiaddr.s_addr = htonl(kGroup);
    join.imr_interface.s_addr = htonl(phone.address);
    if (setsockopt(probeFd_, IPPROTO_IP, IP_ADD_MEMBERSHIP, &join, sizeof join) == 0 ||
        errno == EADDRINUSE)
      joined = true;
  }
  // One joined interface is enough to go on; the reason given is that of the last phone tried.
  if (!joined) {
    error = std::string("discovery join: ") + std::strerror(errno);
    return false;
  }
  probeWatch_ = loop_.Watch(probeFd_, EPOLLIN, [this](std::uint32_t) { OnProbe(); });
  // Watched for no events at first: an idle UDP socket is nearly always writable and would wake
  // the loop without end.
  sendWatch_ = loop_.Watch(sendFd_, 0, [this](std::uint32_t) { Send(); });
  if (probeWatch_ == 0 || sendWatch_ == 0) {
    error = "discovery: cannot watch the sockets";
    return false;
  }
  return true;
}

// Looked up afresh for each probe, so creating or removing the file takes effect while phonesim
// runs.
bool DiscoveryResponder::Silenced(const PhoneSetup& phone) const {
  struct stat st {};
  const std::string path = options_.stateDir + "/" + AddressText(phone.address) + "/discovery-off";
  return stat(path.c_str(), &st) == 0;
}

void DiscoveryResponder::OnProbe() {
  for (;;) {
    char buffer[1500];
    sockaddr_in from{};
    socklen_t fromLen = sizeof from;
    const ssize_t n =
        recvfrom(probeFd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
    if (n < 0) return;  // drained (or an error that the next datagram may not have)
    if (static_cast<std::size_t>(n) != kProbeSize || std::memcmp(buffer, kProbe, kProbeSize) != 0)
      continue;
    for (const PhoneSetup& phone : options_.phones) Answer(phone, from.sin_addr.s_addr);
  }
}

void DiscoveryResponder::Answer(const PhoneSetup& phone, std::uint32_t prober) {
  const DiscoveryFaults& faults = phone.faults.discovery;
  if (faults.noAnswer || Silenced(phone)) return;
  // Both addresses keep the byte order Outgoing declares: from in host order, to as recvfrom gave
  // it. Send converts only from.
  Outgoing reply{phone.address, prober, DiscoveryReply(phone.address, faults)};
  for (int copy = 0; copy < faults.copies; ++copy) {
    if (faults.delayMs > 0) {
      // Captures the reply by value, since the timer fires after this call has returned.
      loop_.After(faults.delayMs, [this, reply] {
        queue_.push_back(reply);
        Send();
      });
    } else {
      queue_.push_back(reply);
    }
  }
  Send();
}

void DiscoveryResponder::Send() {
  while (!queue_.empty()) {
    const Outgoing& reply = queue_.front();
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(kReplyPort);
    to.sin_addr.s_addr = reply.to;
    // The phone's own address as the source, as a phone with that address would send it.
    if (SendFrom(sendFd_, to, htonl(reply.from), reply.bytes.data(), reply.bytes.size()) < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS) {
        // The unsent reply stays at the front, so the order holds when EPOLLOUT calls Send again.
        loop_.Modify(sendWatch_, EPOLLOUT);
        return;
      }
      // A reply that cannot go (no route back) is lost, as a phone's would be.
    }
    queue_.pop_front();
  }
  // Queue empty: stop asking for EPOLLOUT, or the loop would spin.
  loop_.Modify(sendWatch_, 0);
}

}  // namespace phonesim

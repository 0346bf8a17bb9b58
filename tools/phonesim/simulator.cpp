// The simulated phones and their sessions.
#include "simulator.h"

#include <arpa/inet.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace phonesim {

namespace {

using Clock = EventLoop::Clock;
using std::chrono::milliseconds;

// A split reply goes out as two sends this far apart: long enough that the client's
// receives see two pieces.
constexpr int kSplitPauseMs = 100;
constexpr std::size_t kSplitFirstPiece = 100;
// After running out of file descriptors, accepting is paused this long.
constexpr int kAcceptPauseMs = 100;
// A listener that cannot be reopened after a reboot is tried again after this pause.
constexpr int kReopenRetryMs = 200;
// A reset waits in steps this long until the client has acknowledged every byte sent, but no
// longer than kResetPolls steps (a client that is gone acknowledges nothing).
constexpr int kResetPollMs = 1;
constexpr int kResetPolls = 2000;

long long NowUnixMs() {
  return std::chrono::duration_cast<milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string PeerText(int fd) {
  sockaddr_in peer{};
  socklen_t len = sizeof peer;
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len) != 0) return "-";
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
  return std::string(text) + ":" + std::to_string(ntohs(peer.sin_port));
}

}  // namespace

struct Simulator::Phone : SessionHost {
  Phone(const std::string& stateDir, const PhoneSetup& setup)
      : setup(setup), store(stateDir, setup.address) {}
  bool LoadBlock(Block& block) override { return store.LoadBlock(block); }
  bool StoreBlock(const Block& block) override { return store.StoreBlock(block); }

  PhoneSetup setup;
  PhoneStore store;
  int listenFd = -1;
  std::uint64_t listenWatch = 0;
  std::uint64_t timer = 0;     // reboot end or accept pause
  long long accepted = 0;      // sessions so far
  bool closedForGood = false;  // refuse-after: no listener from now on, not even after a reboot
  // Discovery: a phone's UDP responder would keep its socket here, watched by the same loop.
};

struct Simulator::Session {
  Session(std::uint64_t id, Phone& phone, int fd)
      : id(id),
        phone(phone),
        fd(fd),
        // A silence for one kind of session is kept by Queue once the kind shows.
        protocol(phone,
                 phone.setup.faults.silent && phone.setup.faults.scope == Faults::Scope::kAny,
                 phone.setup.faults.noCommitAck) {}
  const std::uint64_t id;
  Phone& phone;
  int fd;
  std::uint64_t watch = 0;
  std::uint64_t timer = 0;
  SessionProtocol protocol;
  std::deque<Piece> queue;
  Clock::time_point lastDue{};
  Clock::time_point started = Clock::now();
  long long repliesSent = 0;
  long long repliesQueued = 0;
  bool rebootStarted = false;
  bool resetting = false;  // waiting for the client's acknowledgements before the RST
  int resetPolls = 0;
  SessionRecord record;
};

Simulator::Simulator(EventLoop& loop, Options options)
    : loop_(loop), options_(std::move(options)) {}

Simulator::~Simulator() { Shutdown(); }

bool Simulator::Start(std::string& error) {
  for (const PhoneSetup& setup : options_.phones) {
    phones_.push_back(std::make_unique<Phone>(options_.stateDir, setup));
    Phone& phone = *phones_.back();
    if (!phone.store.Prepare()) {
      error = "cannot create the state folder of " + phone.store.AddressText() + " in " +
              options_.stateDir + ": " + std::strerror(errno);
      return false;
    }
    // A refusing phone has no listener at all, so the kernel answers each connect with a
    // reset.
    if (!setup.faults.refuse && !OpenListener(phone, error)) return false;
  }
  return true;
}

bool Simulator::OpenListener(Phone& phone, std::string& error) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  const std::string where = phone.store.AddressText() + ":" + std::to_string(options_.port);
  if (fd < 0) {
    error = "cannot create a socket for " + where + ": " + std::strerror(errno);
    return false;
  }
  const int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(options_.port));
  addr.sin_addr.s_addr = htonl(phone.setup.address);
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      listen(fd, SOMAXCONN) != 0) {
    error = "cannot listen on " + where + ": " + std::strerror(errno);
    close(fd);
    return false;
  }
  Phone* p = &phone;
  phone.listenWatch = loop_.Watch(fd, EPOLLIN, [this, p](std::uint32_t) { Accept(*p); });
  if (phone.listenWatch == 0) {
    error = "cannot watch the listener on " + where + ": " + std::strerror(errno);
    close(fd);
    return false;
  }
  phone.listenFd = fd;
  return true;
}

void Simulator::CloseListener(Phone& phone) {
  if (phone.listenFd < 0) return;
  loop_.Unwatch(phone.listenWatch);
  close(phone.listenFd);
  phone.listenFd = -1;
  phone.listenWatch = 0;
}

void Simulator::Accept(Phone& phone) {
  while (phone.listenFd >= 0) {
    const int fd = accept4(phone.listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        // The pending connection stays ready; stop watching for a moment rather than spin.
        std::fprintf(stderr, "phonesim: accept on %s: %s\n", phone.store.AddressText().c_str(),
                     std::strerror(errno));
        loop_.Modify(phone.listenWatch, 0);
        Phone* p = &phone;
        loop_.Cancel(phone.timer);
        phone.timer = loop_.After(kAcceptPauseMs, [this, p] {
          p->timer = 0;
          if (p->listenFd >= 0) loop_.Modify(p->listenWatch, EPOLLIN);
        });
      }
      return;
    }
    // Each reply must leave as one segment, the moment it is sent.
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);

    const std::uint64_t id = nextSession_++;
    auto session = std::make_unique<Session>(id, phone, fd);
    session->record.startMs = NowUnixMs();
    session->record.peer = PeerText(fd);
    session->watch = loop_.Watch(fd, EPOLLIN, [this, id](std::uint32_t ev) { OnSession(id, ev); });
    if (session->watch == 0) {
      close(fd);
      continue;
    }
    sessions_.emplace(id, std::move(session));
    const Faults& faults = phone.setup.faults;
    if (faults.refuseAfter >= 0 && ++phone.accepted >= faults.refuseAfter) {
      phone.closedForGood = true;
      CloseListener(phone);  // ends the loop; the sessions accepted so far go on
    }
    if (faults.scope == Faults::Scope::kAny && faults.dropAfter == 0) EndSession(id, "dropped");
  }
}

void Simulator::OnSession(std::uint64_t id, std::uint32_t events) {
  if (events & EPOLLOUT) Pump(id);
  if (!(events & (EPOLLIN | EPOLLHUP | EPOLLERR))) return;
  std::uint8_t buffer[16384];
  while (true) {
    const auto it = sessions_.find(id);
    if (it == sessions_.end()) return;
    Session& session = *it->second;
    const ssize_t n = recv(session.fd, buffer, sizeof buffer, 0);
    if (n > 0 && session.resetting) continue;  // what comes after the last reply is not acted on
    if (n > 0) {
      session.record.bytesIn += static_cast<unsigned long long>(n);
      std::vector<Reply> replies;
      session.protocol.Feed(buffer, static_cast<std::size_t>(n), replies);
      if (!replies.empty()) Queue(session, replies);
      // A short read took all there was; epoll reports the socket again when more comes, which
      // saves a receive that would only say so for each request.
      if (static_cast<std::size_t>(n) < sizeof buffer) return;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    EndSession(id, nullptr);  // the client hung up, or the connection broke
    return;
  }
}

bool Simulator::Bends(const Session& session) const {
  switch (session.phone.setup.faults.scope) {
    case Faults::Scope::kRead:
      return session.protocol.IsRead();
    case Faults::Scope::kWrite:
      return session.protocol.IsWrite();
    default:
      return true;
  }
}

// Gives each reply its send times: after the slow delay, never before the reply ahead of it,
// as two pieces when the phone splits it and twice in one piece when it joins it.
void Simulator::Queue(Session& session, std::vector<Reply>& replies) {
  const Faults& faults = session.phone.setup.faults;
  const bool bent = Bends(session);
  // A fault given for one kind of session only takes effect once the session shows its kind.
  if (bent && faults.scope != Faults::Scope::kAny) {
    if (faults.silent) return;
    if (faults.dropAfter == 0) return EndSession(session.id, "dropped");
  }
  // A reset before the first reply comes with the first request, never at the accept: a reset
  // that overtook the handshake would make the client's connect fail instead.
  if (bent && faults.resetAfter == 0) return EndSession(session.id, "reset", true);
  const auto now = Clock::now();
  for (Reply& reply : replies) {
    ++session.repliesQueued;
    const bool bendThis = bent && (faults.atReply == 0 || faults.atReply == session.repliesQueued);
    auto due = now + milliseconds(bendThis ? faults.slowMs : 0);
    if (due < session.lastDue) due = session.lastDue;
    if (bendThis && faults.join) {
      const std::vector<std::uint8_t> again = reply.bytes;
      reply.bytes.insert(reply.bytes.end(), again.begin(), again.end());
    }
    if (bendThis && faults.split && reply.bytes.size() > 1) {
      const std::size_t first =
          reply.bytes.size() > kSplitFirstPiece ? kSplitFirstPiece : reply.bytes.size() / 2;
      Piece head{due, {reply.bytes.begin(), reply.bytes.begin() + static_cast<long>(first)}};
      session.queue.push_back(std::move(head));
      due += milliseconds(kSplitPauseMs);
      reply.bytes.erase(reply.bytes.begin(), reply.bytes.begin() + static_cast<long>(first));
    }
    session.queue.push_back(Piece{due, std::move(reply.bytes), 0, true, reply.firmwareEnd});
    session.lastDue = due;
  }
  Pump(session.id);
}

void Simulator::Pump(std::uint64_t id) {
  const auto it = sessions_.find(id);
  if (it == sessions_.end()) return;
  Session& session = *it->second;
  loop_.Cancel(session.timer);
  session.timer = 0;
  while (!session.queue.empty()) {
    Piece& piece = session.queue.front();
    if (piece.due > Clock::now()) {
      session.timer = loop_.At(piece.due, [this, id] { Pump(id); });
      return;
    }
    // The listener goes before the acknowledgement leaves: a client that connects the moment
    // it has the acknowledgement must already find the phone rebooting.
    if (piece.firmwareEnd && piece.sent == 0 && !session.rebootStarted) {
      session.rebootStarted = true;
      Reboot(session.phone);
    }
    const ssize_t n = send(session.fd, piece.bytes.data() + piece.sent,
                           piece.bytes.size() - piece.sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      loop_.Modify(session.watch, EPOLLIN | EPOLLOUT);  // the client is not reading
      return;
    }
    if (n < 0) {
      EndSession(id, nullptr);
      return;
    }
    piece.sent += static_cast<std::size_t>(n);
    session.record.bytesOut += static_cast<unsigned long long>(n);
    if (piece.sent < piece.bytes.size()) {
      loop_.Modify(session.watch, EPOLLIN | EPOLLOUT);
      return;
    }
    const bool endsReply = piece.endsReply;
    session.queue.pop_front();
    if (!endsReply) continue;
    ++session.repliesSent;
    const Faults& faults = session.phone.setup.faults;
    if (!Bends(session)) continue;
    if (faults.dropAfter >= 0 && session.repliesSent >= faults.dropAfter) {
      EndSession(id, "dropped");
      return;
    }
    if (faults.resetAfter >= 0 && session.repliesSent >= faults.resetAfter) {
      ResetSession(id);
      return;
    }
  }
  loop_.Modify(session.watch, EPOLLIN);
}

// A phone that has taken an image restarts: no listener, so connects are refused, until the
// reboot time is over.
void Simulator::Reboot(Phone& phone) {
  if (phone.setup.faults.noReboot) return;
  CloseListener(phone);
  loop_.Cancel(phone.timer);
  Phone* p = &phone;
  phone.timer = loop_.After(options_.rebootMs, [this, p] { Reopen(*p); });
}

void Simulator::Reopen(Phone& phone) {
  phone.timer = 0;
  if (phone.closedForGood) return;
  std::string error;
  if (phone.listenFd >= 0 || OpenListener(phone, error)) return;
  std::fprintf(stderr, "phonesim: after reboot: %s; trying again\n", error.c_str());
  Phone* p = &phone;
  phone.timer = loop_.After(kReopenRetryMs, [this, p] { Reopen(*p); });
}

// An RST throws away what the client's side has not yet acknowledged, so the reset waits until
// the replies sent so far have arrived; meanwhile nothing the client sends is acted on.
void Simulator::ResetSession(std::uint64_t id) {
  const auto it = sessions_.find(id);
  if (it == sessions_.end()) return;
  Session& session = *it->second;
  session.resetting = true;
  loop_.Cancel(session.timer);
  session.timer = 0;
  int unacknowledged = 0;
  if (ioctl(session.fd, SIOCOUTQ, &unacknowledged) == 0 && unacknowledged > 0 &&
      ++session.resetPolls < kResetPolls) {
    session.timer = loop_.After(kResetPollMs, [this, id] { ResetSession(id); });
    return;
  }
  EndSession(id, "reset", true);
}

void Simulator::EndSession(std::uint64_t id, const char* outcome, bool reset) {
  const auto it = sessions_.find(id);
  if (it == sessions_.end()) return;
  Session& session = *it->second;
  SessionRecord& record = session.record;
  record.durationMs =
      std::chrono::duration_cast<milliseconds>(Clock::now() - session.started).count();
  record.endMs = record.startMs + record.durationMs;
  record.replies = session.repliesSent;
  session.protocol.Describe(session.repliesSent, record);
  if (outcome)
    record.outcome = outcome;
  else if (session.phone.setup.faults.silent && Bends(session))
    record.outcome = "silent";
  session.phone.store.AppendSession(record);
  loop_.Cancel(session.timer);
  loop_.Unwatch(session.watch);
  if (reset) {
    const linger abort{1, 0};
    setsockopt(session.fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
  }
  close(session.fd);
  sessions_.erase(it);
}

void Simulator::Shutdown() {
  std::vector<std::uint64_t> open;
  for (const auto& entry : sessions_) open.push_back(entry.first);
  for (const std::uint64_t id : open) EndSession(id, "interrupted");
  for (auto& phone : phones_) {
    loop_.Cancel(phone->timer);
    phone->timer = 0;
    CloseListener(*phone);
  }
}

}  // namespace phonesim

// Runs inside the lab's tool namespace: the phones of phonesim answer from the phones
// namespace, the refusing one refuses, and the tool side has its host name and multicast route.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "phonesim/session_record.h"
#include "plain_socket.h"

namespace {

constexpr int kPort = 8739;

// An unset variable comes back as an empty string, since building a std::string from null is
// undefined; the EXPECT_FALSE on TELVIRA_LAB_STATE therefore catches both unset and empty.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

TEST(LabSelftest, RunsWithTheLabEnvironment) {
  EXPECT_FALSE(Env("TELVIRA_LAB_STATE").empty());
  EXPECT_EQ(Env("TELVIRA_LAB_PHONES"), "192.168.1.101-192.168.1.104,192.168.1.150");
  EXPECT_EQ(Env("TELVIRA_LAB_TOOL_ADDR"), "192.168.1.10");
}

TEST(LabSelftest, EveryPhoneServesItsBlockAcrossTheVeth) {
  for (const char* phone : {"192.168.1.101", "192.168.1.102", "192.168.1.104"}) {
    int error = 0;
    plain_socket::Fd fd = plain_socket::Connect(phone, kPort, error);
    ASSERT_TRUE(fd.ok()) << phone << ": " << strerror(error);
    std::string block;
    for (int i = 0; i < phonesim::kChunkCount; ++i) {
      char reply[256];
      ASSERT_TRUE(plain_socket::SendText(fd, "sh"));
      // Each request must bring exactly 128 bytes in one receive. The buffer holds 256, so an
      // overlong reply shows as a wrong count instead of being cut to fit.
      ASSERT_EQ(plain_socket::RecvOnce(fd, reply, sizeof reply, 3000), 128) << phone << " " << i;
      block.append(reply, 128);
    }
    in_addr inside{};
    // The four bytes at offset 6 are in network order, as inet_ntoa expects: c0 a8 01 65 gives
    // 192.168.1.101.
    std::memcpy(&inside, block.data() + 6, 4);
    EXPECT_STREQ(inet_ntoa(inside), phone) << "ipAddress field";

    sockaddr_in local{};
    socklen_t len = sizeof local;
    getsockname(fd.get(), reinterpret_cast<sockaddr*>(&local), &len);
    EXPECT_STREQ(inet_ntoa(local.sin_addr), "192.168.1.10") << "tool side of the connection";
    fd.Reset();

    const auto sessions = phonesim::WaitForSessions(Env("TELVIRA_LAB_STATE"), phone, 1);
    ASSERT_EQ(sessions.size(), 1u) << phone;
    EXPECT_EQ(sessions[0].kind, "read");
    EXPECT_EQ(sessions[0].outcome, "ok");
    EXPECT_EQ(sessions[0].peer.rfind("192.168.1.10:", 0), 0u) << sessions[0].peer;
  }
}

TEST(LabSelftest, RefusingPhoneRefuses) {
  int error = 0;
  plain_socket::Connect("192.168.1.150", kPort, error);
  // A refusal is an answer from a reachable host; a timeout or a missing route would give a
  // different error.
  EXPECT_EQ(error, ECONNREFUSED);
}

TEST(LabSelftest, HostNameResolvesToTheToolAddress) {
  char host[256] = {};
  // The last byte stays zero, so even a truncated name is terminated.
  ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
  addrinfo hints{};
  // Restricting the lookup to IPv4 makes the cast to sockaddr_in below valid.
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  ASSERT_EQ(getaddrinfo(host, nullptr, &hints, &found), 0) << host;
  const auto* first = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
  EXPECT_STREQ(inet_ntoa(first->sin_addr), "192.168.1.10") << host;
  freeaddrinfo(found);
}

TEST(LabSelftest, MulticastLeavesThroughTheLabLink) {
  // A connected UDP socket shows the route the kernel picked; nothing is sent.
  plain_socket::Fd fd(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  sockaddr_in group{};
  ASSERT_TRUE(plain_socket::ToAddress("224.1.2.5", 1025, group));
  // Fails here if the kernel has no route to the group.
  ASSERT_EQ(connect(fd.get(), reinterpret_cast<sockaddr*>(&group), sizeof group), 0)
      << strerror(errno);
  sockaddr_in local{};
  socklen_t len = sizeof local;
  getsockname(fd.get(), reinterpret_cast<sockaddr*>(&local), &len);
  EXPECT_STREQ(inet_ntoa(local.sin_addr), "192.168.1.10");
}

}  // namespace

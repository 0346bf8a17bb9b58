// The link as the setting run and the loader drive it, against phonesim's phones in the lab.
// Phones: .101 and .109-.110 healthy, .102 refuses, .103 is silent, .104 splits its replies,
// .105 answers 300 ms late, .106 drops the connection after 10 replies, .107 never
// acknowledges the commit, .108 keeps accepting connections after a firmware image.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <string>
#include <vector>

#include "link/link_config.h"
#include "link/rj45_thread.h"
#include "link_test_env.h"
#include "phonesim/session_record.h"
#include "platform/debug_out.h"
#include "platform/registry.h"
#include "support/wait_for.h"

namespace {

constexpr int kConnectMs = 2000;
constexpr int kReplyMs = 10000;
// Long enough for any healthy reply in the lab, short enough to keep the missing ones cheap.
constexpr int kMissingReplyMs = 1500;

const char kReadRequest[] = {'s', 'h'};

std::uint32_t HostOrder(const char* dotted) {
  in_addr a{};
  inet_pton(AF_INET, dotted, &a);
  return ntohl(a.s_addr);
}

class LinkLab : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* state = std::getenv("TELVIRA_LAB_STATE");
    if (!state) GTEST_SKIP() << "runs inside the network lab (lab/with-lab)";
    state_ = state;
    ASSERT_TRUE(env_.SetUp());
  }
  void TearDown() override { env_.TearDown(); }

  // Starts a link to the phone, as the setting run does.
  CRj45Thread* Open(const char* phone) {
    CRj45Thread* link = CRj45Thread::Start({HostOrder(phone), kPhonePort}, events_);
    EXPECT_NE(link, nullptr);
    return link;
  }
  // Waits for the connect's outcome: true when the connection is up.
  bool Connected(int waitMs = kConnectMs) {
    return events_.reply.Wait(waitMs) && events_.connectError == ConnectError::kNone;
  }
  void Close(CRj45Thread* link) {
    link->Hangup();
    ASSERT_TRUE(events_.closed.Wait(5000)) << "the link did not end";
  }

  // Sends the requests as the exchange does, each after the previous reply; returns how many
  // were answered.
  int Batch(CRj45Thread* link, std::vector<LinkRequest> requests, int waitMs) {
    link->SendEach(std::move(requests), waitMs);
    EXPECT_TRUE(events_.batchDone.Wait(waitMs * 100));
    return static_cast<int>(events_.answered);
  }
  int Read(CRj45Thread* link, int n, int waitMs = kReplyMs) {
    return Batch(link, std::vector<LinkRequest>(n, {kReadRequest, sizeof kReadRequest}), waitMs);
  }
  // Writes the block in 64 chunks; returns how many were acknowledged.
  int WriteChunks(CRj45Thread* link, const std::vector<std::uint8_t>& block) {
    std::vector<LinkRequest> chunks;
    for (int k = 0; k < phonesim::kChunkCount; ++k)
      chunks.push_back({block.data() + k * phonesim::kChunkSize, phonesim::kChunkSize});
    return Batch(link, std::move(chunks), kReplyMs);
  }

  // Waits until the link has written text to the debug output.
  bool DebugShows(const std::string& text) {
    return WaitFor([&] { return debug_.Text().find(text) != std::string::npos; });
  }

  std::string state_;
  linktest::LinkTestEnv env_;
  DebugSink debug_;
  LinkEvents events_;
};

TEST_F(LinkLab, ReadsWholeBlockAndWritesItBackWithCommit) {
  const char* phone = "192.168.1.101";
  std::vector<std::uint8_t> block(phonesim::kBlockSize, 0);
  CRj45Thread* link = Open(phone);
  ASSERT_TRUE(Connected());
  link->Capture(block.data(), block.size());
  EXPECT_EQ(Read(link, phonesim::kChunkCount), phonesim::kChunkCount);
  link->StopCapture();
  Close(link);
  std::vector<unsigned char> stored;
  ASSERT_TRUE(phonesim::ReadStoredBlock(state_, phone, stored));
  EXPECT_TRUE(std::equal(stored.begin(), stored.end(), block.begin()));

  for (std::size_t i = 640; i < 700; ++i) block[i] ^= 0x5A;  // the patch
  link = Open(phone);
  ASSERT_TRUE(Connected());
  EXPECT_EQ(WriteChunks(link, block), phonesim::kChunkCount);
  link->Command(0x80);
  EXPECT_TRUE(events_.reply.Wait(kReplyMs));
  Close(link);

  auto sessions = phonesim::WaitForSessions(state_, phone, 2);
  ASSERT_EQ(sessions.size(), 2u);
  EXPECT_EQ(sessions[0].kind, "read");
  EXPECT_EQ(sessions[0].outcome, "ok");
  EXPECT_EQ(sessions[1].kind, "write");
  EXPECT_EQ(sessions[1].outcome, "ok");
  EXPECT_TRUE(sessions[1].stored);
  ASSERT_TRUE(phonesim::ReadStoredBlock(state_, phone, stored));
  EXPECT_TRUE(std::equal(stored.begin(), stored.end(), block.begin()));
}

TEST_F(LinkLab, RefusingPhoneGivesNoConnection) {
  CRj45Thread* link = Open("192.168.1.102");
  EXPECT_FALSE(Connected());
  EXPECT_EQ(events_.connectError, ConnectError::kRefused);
  EXPECT_TRUE(DebugShows("192.168.1.102 处没有应用程序应答\n"));
  Close(link);
}

// Read requests with capture on against a phone whose fault bends its replies.
struct ReadFaultCase {
  const char* name;
  const char* phone;
  int requests;
  int answered;       // how many replies count before the first one that never comes
  int slowMs;         // the phone's delay per reply
  bool phoneHangsUp;  // the phone ends the connection, not the link's hang-up
};
void PrintTo(const ReadFaultCase& c, std::ostream* os) { *os << c.name; }

class LinkLabReadFault : public LinkLab, public ::testing::WithParamInterface<ReadFaultCase> {};

TEST_P(LinkLabReadFault, MissingRepliesAreTimeOutsNeverHangs) {
  const ReadFaultCase& c = GetParam();
  std::vector<std::uint8_t> block(phonesim::kBlockSize, 0);
  CRj45Thread* link = Open(c.phone);
  ASSERT_TRUE(Connected());
  link->Capture(block.data(), block.size());
  const auto start = std::chrono::steady_clock::now();
  const int waitMs = c.answered == c.requests ? kReplyMs : kMissingReplyMs;
  EXPECT_EQ(Read(link, c.requests, waitMs), c.answered);
  EXPECT_GE(std::chrono::steady_clock::now() - start,
            std::chrono::milliseconds(c.answered * c.slowMs));
  Close(link);
  EXPECT_EQ(debug_.Text().find("Hangup by myself") == std::string::npos, c.phoneHangsUp);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, LinkLabReadFault,
    ::testing::Values(ReadFaultCase{"SilentNeverAnswers", "192.168.1.103", 1, 0, 0, false},
                      ReadFaultCase{"SplitRepliesAreNotRecognised", "192.168.1.104", 1, 0, 0,
                                    false},
                      ReadFaultCase{"SlowPhoneIsWaitedFor", "192.168.1.105", 3, 3, 300, false},
                      ReadFaultCase{"DroppedAfterTenReplies", "192.168.1.106", 11, 10, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinkLab, MissingCommitAcknowledgementIsAMissingReply) {
  std::vector<std::uint8_t> block(phonesim::kBlockSize, 0x33);
  CRj45Thread* link = Open("192.168.1.107");
  ASSERT_TRUE(Connected());
  EXPECT_EQ(WriteChunks(link, block), phonesim::kChunkCount);
  link->Command(0x80);
  EXPECT_FALSE(events_.reply.Wait(kMissingReplyMs));
  Close(link);
}

// The loader's use: its own address, port 8739, 128-byte blocks, the end byte, then a probe.
struct FirmwareCase {
  const char* name;
  const char* phone;
  bool probeConnects;
};
void PrintTo(const FirmwareCase& c, std::ostream* os) { *os << c.name; }

class LinkLabFirmware : public LinkLab, public ::testing::WithParamInterface<FirmwareCase> {};

TEST_P(LinkLabFirmware, ImageThenEndByteThenProbe) {
  SetLinkVariantLoader(HostOrder(GetParam().phone));
  const LinkPeer phone{LoaderPeerAddress(), kPhonePort};
  std::vector<std::uint8_t> image(4 * 128);
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 13);
  CRj45Thread* link = CRj45Thread::Start(phone, events_);
  ASSERT_TRUE(Connected());
  for (std::size_t off = 0; off < image.size(); off += 128) {
    link->Send(image.data() + off, 128);
    ASSERT_TRUE(events_.reply.Wait(kReplyMs)) << off;
  }
  link->Command(0x81);
  EXPECT_TRUE(events_.reply.Wait(kReplyMs));
  Close(link);
  // The phone is done with the image once its session is recorded.
  auto sessions = phonesim::WaitForSessions(state_, GetParam().phone, 1);
  ASSERT_FALSE(sessions.empty());

  link = CRj45Thread::Start(phone, events_);
  if (GetParam().probeConnects) {
    EXPECT_TRUE(Connected(4000));
  } else {  // refused while the phone reboots, and told at once
    EXPECT_TRUE(events_.reply.Wait(4000));
    EXPECT_EQ(events_.connectError, ConnectError::kRefused);
    EXPECT_TRUE(DebugShows(std::string(GetParam().phone) + " 处没有应用程序应答\n"));
  }
  Close(link);

  EXPECT_EQ(sessions[0].kind, "firmware");
  EXPECT_EQ(sessions[0].firmwareSize, image.size());
  EXPECT_EQ(sessions[0].firmwareCrc, phonesim::Crc32(image.data(), image.size()));
}

INSTANTIATE_TEST_SUITE_P(Phones, LinkLabFirmware,
                         ::testing::Values(FirmwareCase{"Rebooting", "192.168.1.109", false},
                                           FirmwareCase{"NeverReboots", "192.168.1.108", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Whatever the per-user settings say (another process of the user may write them at any
// moment), a link calls the peer its caller gave it.
TEST_F(LinkLab, TheLinkCallsThePeerItWasGivenNotTheProfiles) {
  EXPECT_TRUE(Profile::WriteInt("Peer", "IPAddress", HostOrder("192.168.1.102")));
  EXPECT_TRUE(Profile::WriteInt("Peer", "Port", kPhonePort));
  // 192.168.1.1 has no phone in the lab: the connect fails once the address cannot be resolved.
  CRj45Thread* link = CRj45Thread::Start({HostOrder("192.168.1.1"), kPhonePort}, events_);
  const std::string lost = "192.168.1.1 没有在网络上\n";
  EXPECT_TRUE(DebugShows(lost));
  EXPECT_TRUE(events_.reply.Wait(0));
  EXPECT_EQ(events_.connectError, ConnectError::kUnreachable);
  Close(link);
  EXPECT_EQ(debug_.Text(), "Calling 192.168.1.1\n" + lost);
}

}  // namespace

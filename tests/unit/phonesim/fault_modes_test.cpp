// phonesim's fault modes: each bends the phone's behaviour in one way a real phone or network
// can, and the session log says what happened.
#include <chrono>

#include "phonesim_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

// Starts phones with --fault ADDRESS=MODE, talks to them with the fixture's client steps and
// checks both what arrives and the outcome in the session record. The size of a single receive is
// the main probe: a positive number is the length of one arrival, 0 is an orderly close and -2 a
// reset. Each case has its own loopback address, so one process can serve several modes without
// their sessions mixing. A session's record is awaited after its connection has ended, and probing
// connects that succeed count as sessions too.
TEST_F(PhonesimTest, RefusingPhoneRefusesEveryConnect) {
  ASSERT_TRUE(Launch(Addr(40) + "," + Addr(41), {"--fault", Addr(40) + "=refuse"}));
  EXPECT_EQ(ConnectError(Addr(40)), ECONNREFUSED);
  EXPECT_EQ(ConnectError(Addr(41)), 0) << "its neighbour is unaffected";
  // Read directly and not through Sessions, since there is no record to wait for: a refused
  // connect never becomes a session.
  EXPECT_TRUE(phonesim::ReadSessions(state_, Addr(40)).empty());
}

TEST_F(PhonesimTest, SilentPhoneAcceptsButNeverAnswers) {
  ASSERT_TRUE(Launch(Addr(42), {"--fault", Addr(42) + "=silent"}));
  {
    plain_socket::Fd fd = Connect(Addr(42));
    ASSERT_TRUE(plain_socket::SendText(fd, "sh"));
    ExpectNothingBeforeClose(fd, "read request");
  }
  {
    plain_socket::Fd fd = Connect(Addr(42));
    // A whole chunk with no final byte, so this session is of kind "data" while the one before is
    // "read".
    const Bytes chunk(128, 0x11);
    ASSERT_TRUE(plain_socket::SendAll(fd, chunk.data(), chunk.size()));
    ExpectNothingBeforeClose(fd, "chunk");
  }
  const auto sessions = Sessions(Addr(42), 2);
  ASSERT_EQ(sessions.size(), 2u);
  EXPECT_EQ(sessions[0].kind, "read");
  EXPECT_EQ(sessions[1].kind, "data");
  for (const auto& s : sessions) {
    EXPECT_EQ(s.outcome, "silent");
    EXPECT_EQ(s.bytesOut, 0u);
  }
}

TEST_F(PhonesimTest, SplittingPhoneSendsEachBlockReplyInTwoPieces) {
  ASSERT_TRUE(Launch(Addr(43), {"--fault", Addr(43) + "=split"}));
  plain_socket::Fd fd = Connect(Addr(43));
  std::uint8_t reply[256];
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(plain_socket::SendText(fd, "sh"));
    // 100 + 28 = 128. The next request is sent after both pieces are in, so a piece cannot merge
    // with the following reply.
    EXPECT_EQ(plain_socket::RecvOnce(fd, reply, sizeof reply, 3000), 100);
    EXPECT_EQ(plain_socket::RecvOnce(fd, reply, sizeof reply, 3000), 28);
  }
  // Hangs up so that the session ends and its record is written. With 2 of 64 requests made it
  // counts as incomplete, and the split replies still count as 2, not 4.
  fd.Reset();
  const auto sessions = Sessions(Addr(43), 1);
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_EQ(sessions[0].replies, 2);
  EXPECT_EQ(sessions[0].bytesOut, 256u);
  EXPECT_EQ(sessions[0].outcome, "incomplete");
}

TEST_F(PhonesimTest, SlowPhoneAnswersAfterItsDelay) {
  ASSERT_TRUE(Launch(Addr(44), {"--fault", Addr(44) + "=slow:400"}));
  plain_socket::Fd fd = Connect(Addr(44));
  std::uint8_t reply[256];
  // Taken before the request is sent, so the measured time includes the whole delay and cannot
  // come out short.
  const auto asked = Clock::now();
  ASSERT_TRUE(plain_socket::SendText(fd, "sh"));
  EXPECT_EQ(plain_socket::RecvOnce(fd, reply, sizeof reply, 5000), 128) << "still one piece";
  EXPECT_GE(Clock::now() - asked, std::chrono::milliseconds(400)) << "too early";
}

TEST_F(PhonesimTest, DroppingPhoneClosesAfterItsReplies) {
  struct Case {
    int host;
    int replies;
  };
  // drop-after:0 is the edge case: the first request already gets no reply.
  const Case cases[] = {{45, 3}, {46, 0}};
  ASSERT_TRUE(Launch(Addr(45) + "," + Addr(46), {"--fault", Addr(45) + "=drop-after:3", "--fault",
                                                 Addr(46) + "=drop-after:0"}));
  for (const Case& c : cases) {
    plain_socket::Fd fd = Connect(Addr(c.host));
    std::uint8_t reply[256];
    for (int i = 0; i < c.replies; ++i) {
      ASSERT_TRUE(plain_socket::SendText(fd, "sh"));
      EXPECT_EQ(plain_socket::RecvOnce(fd, reply, sizeof reply, 3000), 128) << c.replies;
    }
    // The result is ignored because the phone may have closed already, and then the send itself
    // can fail.
    plain_socket::SendText(fd, "sh");
    const long end = plain_socket::RecvOnce(fd, reply, sizeof reply, 3000);
    // Either ending is accepted: a request that reaches a socket already closed can turn the
    // orderly close into a reset.
    EXPECT_TRUE(end == 0 || end == -2) << "after " << c.replies << " replies: " << end;
    fd.Reset();
    const auto sessions = Sessions(Addr(c.host), 1);
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0].outcome, "dropped");
    EXPECT_EQ(sessions[0].replies, c.replies);
  }
}

TEST_F(PhonesimTest, PhoneWithoutCommitAckNeitherStoresNorReboots) {
  ASSERT_TRUE(
      Launch(Addr(47) + "," + Addr(48), {"--fault", Addr(47) + "-" + Addr(48) + "=no-commit-ack"}));
  const Bytes original = ReadBlock(Addr(47));
  ASSERT_EQ(original.size(), phonesim::kBlockSize);
  {
    plain_socket::Fd fd = Connect(Addr(47));
    // The chunks are acknowledged as usual, since SendChunks asserts it; the fault touches just
    // the answer to the final byte.
    SendChunks(fd, Bytes(phonesim::kBlockSize, 0x44), 64);
    SendByte(fd, 0x80);
    ExpectNothingBeforeClose(fd, "commit");
  }
  {
    plain_socket::Fd fd = Connect(Addr(48));
    SendChunks(fd, Bytes(256, 0x55), 2);
    SendByte(fd, 0x81);
    ExpectNothingBeforeClose(fd, "end of image");
  }
  // This connect is itself a session, so phone 48 ends with two and its firmware session comes
  // first. Phone 47 also has two, but there the read of the original block precedes the write.
  EXPECT_EQ(ConnectError(Addr(48)), 0) << "no reboot without the acknowledgement";
  EXPECT_EQ(StoredBlock(Addr(47)), original);

  const auto write = Sessions(Addr(47), 2);
  const auto firmware = Sessions(Addr(48), 2);
  ASSERT_EQ(write.size(), 2u);
  ASSERT_EQ(firmware.size(), 2u);
  EXPECT_EQ(write[1].kind, "write");
  EXPECT_EQ(write[1].outcome, "no-ack");
  EXPECT_FALSE(write[1].stored);
  EXPECT_EQ(firmware[0].kind, "firmware");
  EXPECT_EQ(firmware[0].outcome, "no-ack");
}

TEST_F(PhonesimTest, PhoneWithoutRebootKeepsAcceptingAfterAnImage) {
  ASSERT_TRUE(Launch(Addr(49), {"--fault", Addr(49) + "=no-reboot"}));
  {
    plain_socket::Fd fd = Connect(Addr(49));
    SendChunks(fd, Bytes(128, 0x66), 1);
    SendByte(fd, 0x81);
    ExpectAck(fd, "end of image");
  }
  // Tried once, without waiting: a rebooting phone would refuse at this moment. The connect adds
  // the second session awaited below.
  EXPECT_EQ(ConnectError(Addr(49)), 0);
  const auto sessions = Sessions(Addr(49), 2);
  ASSERT_EQ(sessions.size(), 2u);
  EXPECT_EQ(sessions[0].kind, "firmware");
  EXPECT_EQ(sessions[0].outcome, "ok");
}

}  // namespace

namespace {

TEST_F(PhonesimTest, JoiningPhoneSendsTwoRepliesInOneArrival) {
  // join@2 bends the second reply alone, while write:join has no number and is scoped to write
  // sessions.
  ASSERT_TRUE(Launch(Addr(50) + "," + Addr(51),
                     {"--fault", Addr(50) + "=join@2", "--fault", Addr(51) + "=write:join"}));
  {
    plain_socket::Fd fd = Connect(Addr(50));
    // Larger than two replies, so that a joined pair of 256 bytes fits in one receive.
    std::uint8_t reply[512];
    ASSERT_TRUE(plain_socket::SendText(fd, "sh"));
    EXPECT_EQ(plain_socket::RecvOnce(fd, reply, sizeof reply, 3000), 128) << "reply 1 is alone";
    ASSERT_TRUE(plain_socket::SendText(fd, "sh"));
    EXPECT_EQ(plain_socket::RecvOnce(fd, reply, sizeof reply, 3000), 256) << "reply 2 is joined";
  }
  {
    plain_socket::Fd fd = Connect(Addr(51));
    const Bytes chunk(128, 0x21);
    ASSERT_TRUE(plain_socket::SendAll(fd, chunk.data(), chunk.size()));
    std::uint8_t reply[8];
    // One chunk was sent but two acknowledgement bytes arrive together, so ExpectAck, which wants
    // exactly one, cannot be used here.
    ASSERT_EQ(plain_socket::RecvOnce(fd, reply, sizeof reply, 3000), 2);
    EXPECT_EQ(reply[0], 0xFF);
    EXPECT_EQ(reply[1], 0xFF);
  }
  EXPECT_EQ(Sessions(Addr(50), 1)[0].bytesOut, 128u + 256u);
}

TEST_F(PhonesimTest, ResettingPhoneResetsAfterItsReplies) {
  ASSERT_TRUE(Launch(Addr(52) + "," + Addr(53), {"--fault", Addr(52) + "=reset-after:2", "--fault",
                                                 Addr(53) + "=reset-after:0"}));
  struct Case {
    int host;
    int replies;
  };
  for (const Case c : {Case{52, 2}, Case{53, 0}}) {
    plain_socket::Fd fd = Connect(Addr(c.host));
    std::uint8_t reply[256];
    for (int i = 0; i < c.replies; ++i) {
      ASSERT_TRUE(plain_socket::SendText(fd, "sh"));
      EXPECT_EQ(plain_socket::RecvOnce(fd, reply, sizeof reply, 3000), 128)
          << "reply before the reset";
    }
    plain_socket::SendText(fd, "sh");  // reset-after:0 resets at the first request
    // Stricter than the drop test: an orderly close, which would give 0, is a failure here.
    EXPECT_EQ(plain_socket::RecvOnce(fd, reply, sizeof reply, 3000), -2) << c.host;
    fd.Reset();
    const auto sessions = Sessions(Addr(c.host), 1);
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0].outcome, "reset");
    EXPECT_EQ(sessions[0].replies, c.replies);
  }
}

// read: and write: bend one kind of session; @K one reply of it.
TEST_F(PhonesimTest, ScopedFaultsBendOnlyTheirSessionAndReply) {
  ASSERT_TRUE(Launch(Addr(54) + "," + Addr(55), {"--fault", Addr(54) + "=write:drop-after:1",
                                                 "--fault", Addr(55) + "=read:split@2"}));
  std::uint8_t reply[256];
  {
    plain_socket::Fd fd = Connect(Addr(54));
    // Three replies go past the limit of 1, which shows that reads do not count towards a write:
    // fault.
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(plain_socket::SendText(fd, "sh"));
      EXPECT_EQ(plain_socket::RecvOnce(fd, reply, sizeof reply, 3000), 128) << "reads are whole";
    }
  }
  {
    plain_socket::Fd fd = Connect(Addr(54));
    SendChunks(fd, Bytes(128, 0x31), 1);
    EXPECT_EQ(plain_socket::RecvOnce(fd, reply, sizeof reply, 3000), 0) << "dropped after 1";
  }
  {
    plain_socket::Fd fd = Connect(Addr(55));
    // The 28 is the rest of reply 2 and so needs no request of its own: three requests give 128,
    // then 100 + 28, then 128.
    for (const long want : {128L, 100L, 28L, 128L}) {
      if (want != 28) {
        ASSERT_TRUE(plain_socket::SendText(fd, "sh"));
      }
      EXPECT_EQ(plain_socket::RecvOnce(fd, reply, sizeof reply, 3000), want);
    }
  }
  {
    plain_socket::Fd fd = Connect(Addr(55));
    // Two chunks, so that there is an acknowledgement number 2 for the fault to reach if its scope
    // were ignored.
    SendChunks(fd, Bytes(256, 0x33), 2);  // acknowledgements are never split
  }
  const auto dropped = Sessions(Addr(54), 2);
  ASSERT_EQ(dropped.size(), 2u);
  // The read stopped after 3 of 64 requests, which is incomplete but not the phone's doing; the
  // write that follows is the one it dropped.
  EXPECT_EQ(dropped[0].outcome, "incomplete");
  EXPECT_EQ(dropped[1].outcome, "dropped");
}

TEST_F(PhonesimTest, PhoneRefusingAfterItsSessionsStaysClosed) {
  ASSERT_TRUE(Launch(Addr(56), {"--fault", Addr(56) + "=refuse-after:1"}));
  {
    plain_socket::Fd fd = Connect(Addr(56));
    ASSERT_TRUE(fd.ok());
    SendChunks(fd, Bytes(128, 0x41), 1);
  }
  // Checked without a retry, so the phone must already refuse when its first client has just hung
  // up. The refused connect leaves no record, and the count below stays at 1.
  EXPECT_EQ(ConnectError(Addr(56)), ECONNREFUSED);
  EXPECT_EQ(Sessions(Addr(56), 1).size(), 1u);
}

}  // namespace

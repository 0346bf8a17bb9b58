// phonesim's command line, start-up failures, many phones at once and shutdown by signal.
#include <signal.h>

#include "phonesim_fixture.h"

namespace {

// Runs phonesim as a child process and judges it by its exit code, its log, its replies and its
// session records. Bad usage ends with 2, a listener that cannot be opened with 1, and help or a
// stop signal with 0. Runs that should end at once are spawned directly with a runner of their
// own; the others go through the fixture's Launch, which waits until the phones listen and keeps
// the runner in sim_ for later questions.
TEST_F(PhonesimTest, BadCommandLinesAreRefusedWithAReason) {
  const std::string p = Addr(1);
  struct Case {
    std::vector<std::string> args;
    const char* reason;
  };
  // Several rows take a mode that exists and add something it does not accept: refuse has no read:
  // scope and silent no reply number. Reply numbers count from 1, so join@0 names no reply.
  const Case cases[] = {
      {{"--phones", p}, "--state DIR is required"},
      {{"--state", state_}, "--phones ADDRS is required"},
      {{"--state"}, "--state needs a value"},
      {{"--state", state_, "--phones", "127.0.0.300"}, "bad phone address or range"},
      {{"--state", state_, "--phones", Addr(9) + "-" + Addr(2)}, "bad phone address or range"},
      {{"--state", state_, "--phones", p + "," + p}, "is given twice"},
      {{"--state", state_, "--phones", p, "--fault", Addr(2) + "=refuse"}, "not one of the phones"},
      {{"--state", state_, "--phones", p, "--fault", p + "=wobble"}, "unknown fault mode"},
      {{"--state", state_, "--phones", p, "--fault", p + "=slow:soon"}, "unknown fault mode"},
      {{"--state", state_, "--phones", p, "--fault", p + "=read:refuse"}, "unknown fault mode"},
      {{"--state", state_, "--phones", p, "--fault", p + "=silent@2"}, "unknown fault mode"},
      {{"--state", state_, "--phones", p, "--fault", p + "=join@0"}, "unknown fault mode"},
      {{"--state", state_, "--phones", p, "--fault", p}, "bad --fault"},
      {{"--state", state_, "--phones", p, "--port", "0"}, "bad --port"},
      {{"--state", state_, "--phones", p, "--reboot-ms", "-5"}, "bad --reboot-ms"},
      {{"--state", state_, "--phones", p, "--colour"}, "unknown argument"},
      {{"--state", state_, "--phones", p, "stray"}, "unknown argument \"stray\""},
      {{"--state=" + state_, "--phones=" + p, "--port=0"}, "bad --port \"0\""},  // NAME=VALUE
  };
  for (const Case& c : cases) {
    // The log is removed first so that text left by the case before cannot satisfy the search
    // below.
    unlink(LogPath().c_str());
    PhonesimRunner sim;
    ASSERT_TRUE(sim.Spawn(PHONESIM_EXE, c.args, LogPath()));
    EXPECT_EQ(sim.WaitExit(std::chrono::seconds(5)), 2) << c.reason;
    EXPECT_NE(ReadWholeFile(LogPath()).find(c.reason), std::string::npos)
        << c.reason << " not in: " << ReadWholeFile(LogPath());
  }
}

TEST_F(PhonesimTest, HelpDescribesTheOptions) {
  PhonesimRunner sim;
  ASSERT_TRUE(sim.Spawn(PHONESIM_EXE, {"--help"}, LogPath()));
  EXPECT_EQ(sim.WaitExit(std::chrono::seconds(5)), 0);
  const std::string help = ReadWholeFile(LogPath());
  for (const char* word :
       {"--state", "--phones", "--port", "--reboot-ms", "--fault", "--ready-file", "drop-after:N",
        "reset-after:N", "refuse-after:N", "join", "no-commit-ack", "no-reboot"})
    EXPECT_NE(help.find(word), std::string::npos) << word;
}

TEST_F(PhonesimTest, AddressThatIsNotOnThisMachineIsReported) {
  // 192.0.2.1 is reserved for documentation; binding to it fails and sends nothing.
  EXPECT_FALSE(Launch("192.0.2.1"));
  // Launch has returned false, but sim_ still holds the runner, so the exit code can be read.
  EXPECT_EQ(sim_->WaitExit(std::chrono::seconds(5)), 1);
  EXPECT_NE(ReadWholeFile(LogPath()).find("cannot listen on 192.0.2.1:"), std::string::npos);
  EXPECT_NE(access(sim_->ReadyFile().c_str(), F_OK), 0) << "not ready when a listener failed";
}

TEST_F(PhonesimTest, RangesAndListsServeEveryPhoneOnItsOwnAddress) {
  // The second --phones adds to the first and does not replace it: 150 + 51 = 201 phones in one
  // process.
  ASSERT_TRUE(Launch(Addr(1) + "-" + Addr(150), {"--phones", Addr(200) + "-" + Addr(250)}));
  for (int host = 1; host <= 250; ++host) {
    // Jumps over the gap between the ranges, since 151 to 199 are not phones.
    if (host == 151) host = 200;
    plain_socket::Fd fd = Connect(Addr(host));
    ASSERT_TRUE(fd.ok());
    std::uint8_t reply[256];
    ASSERT_TRUE(plain_socket::SendText(fd, "sh"));
    // The length is asserted before reply[9] is used. One request is enough, because the address
    // at offsets 6 to 9 lies in the first 128 bytes and its last byte is the host number.
    ASSERT_EQ(plain_socket::RecvOnce(fd, reply, sizeof reply, 3000), 128) << host;
    EXPECT_EQ(reply[9], host) << "ipAddress of " << Addr(host);
  }
  EXPECT_EQ(ConnectError(Addr(151)), ECONNREFUSED) << "not a phone";
}

TEST_F(PhonesimTest, StopSignalEndsCleanlyAndRecordsTheOpenSession) {
  for (const int signal : {SIGTERM, SIGINT}) {
    // The signal number doubles as the host number, so the two rounds use different phones and
    // each finds just its own session in the shared state folder.
    const std::string phone = Addr(signal);
    ASSERT_TRUE(Launch(phone));
    plain_socket::Fd fd = Connect(phone);
    std::uint8_t reply[256];
    for (int i = 0; i < 2; ++i) {
      ASSERT_TRUE(plain_socket::SendText(fd, "sh"));
      ASSERT_EQ(plain_socket::RecvOnce(fd, reply, sizeof reply, 3000), 128);
    }
    // The connection is still open here and has made 2 of the 64 requests of a full read, so the
    // session has to be recorded as interrupted.
    ASSERT_TRUE(sim_->Signal(signal));
    EXPECT_EQ(sim_->WaitExit(std::chrono::seconds(3)), 0) << strsignal(signal);
    // Read without waiting: the process has already exited, so the record must be on disk by now.
    const auto sessions = phonesim::ReadSessions(state_, phone);
    ASSERT_EQ(sessions.size(), 1u) << strsignal(signal);
    EXPECT_EQ(sessions[0].outcome, "interrupted");
    EXPECT_EQ(sessions[0].requests, 2);
  }
}

}  // namespace

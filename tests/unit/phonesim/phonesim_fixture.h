// The fixture of phonesim's tests: a temp state folder, the loopback addresses of this test
// process's own block (so tests that run in parallel never meet), and the client steps of the
// block read, block write and firmware services.
#pragma once

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "phonesim/session_record.h"
#include "plain_socket.h"
#include "support/loopback_addresses.h"
#include "support/phonesim_runner.h"
#include "support/temp_dir.h"

using Bytes = std::vector<std::uint8_t>;

inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class PhonesimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(work_.path().empty());
    dir_ = work_.path().string();
    state_ = dir_ + "/state";
  }

  void TearDown() override { sim_.reset(); }

  // 127.X.Y.<host>: this test process's own block of loopback addresses.
  std::string Addr(int host) const { return LoopbackAddressText(host); }

  // Starts phonesim on phones (with extra options) and waits until it listens.
  bool Launch(const std::string& phones, const std::vector<std::string>& extra = {}) {
    PhonesimOptions options;
    options.exe = PHONESIM_EXE;
    options.phones = phones;
    options.port = port_;
    options.stateDir = state_;
    options.logFile = LogPath();
    options.extraArgs = extra;
    sim_ = std::make_unique<PhonesimRunner>();
    return sim_->Start(options);
  }

  std::string LogPath() const { return dir_ + "/phonesim.log"; }

  plain_socket::Fd Connect(const std::string& address) {
    int error = 0;
    plain_socket::Fd fd = plain_socket::Connect(address, port_, error);
    EXPECT_TRUE(fd.ok()) << "connect to " << address << ": " << strerror(error);
    return fd;
  }

  int ConnectError(const std::string& address) {
    int error = 0;
    plain_socket::Connect(address, port_, error);
    return error;
  }

  // Expects exactly one 0xFF to arrive, alone.
  static void ExpectAck(const plain_socket::Fd& fd, const char* what) {
    std::uint8_t reply[256];
    const long n = plain_socket::RecvOnce(fd, reply, sizeof reply, 3000);
    ASSERT_EQ(n, 1) << what;
    EXPECT_EQ(reply[0], 0xFF) << what;
  }

  // Hangs up this side and expects phonesim to end the session without having sent anything:
  // its close is the event that shows nothing more will come.
  static void ExpectNothingBeforeClose(const plain_socket::Fd& fd, const char* what) {
    ASSERT_EQ(shutdown(fd.get(), SHUT_WR), 0) << what;
    std::uint8_t reply[256];
    EXPECT_EQ(plain_socket::RecvOnce(fd, reply, sizeof reply, 5000), 0) << what;
  }

  // One read session of 64 requests; every reply must arrive as one piece of 128 bytes.
  Bytes ReadBlock(const std::string& address) {
    Bytes block;
    plain_socket::Fd fd = Connect(address);
    if (!fd.ok()) return block;
    for (int i = 0; i < phonesim::kChunkCount; ++i) {
      std::uint8_t reply[512];
      EXPECT_TRUE(plain_socket::SendText(fd, "sh"));
      const long n = plain_socket::RecvOnce(fd, reply, sizeof reply, 3000);
      if (n != 128) {
        ADD_FAILURE() << "reply " << i << " from " << address << " arrived as " << n << " bytes";
        return block;
      }
      block.insert(block.end(), reply, reply + n);
    }
    return block;
  }

  // Sends `count` chunks of `data` (which holds at least that many), each acknowledged.
  static void SendChunks(const plain_socket::Fd& fd, const Bytes& data, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      ASSERT_TRUE(
          plain_socket::SendAll(fd, data.data() + i * phonesim::kChunkSize, phonesim::kChunkSize));
      ExpectAck(fd, "chunk acknowledgement");
    }
  }

  static void SendByte(const plain_socket::Fd& fd, std::uint8_t byte) {
    ASSERT_TRUE(plain_socket::SendAll(fd, &byte, 1));
  }

  // The sessions recorded for a phone, once there are at least `count`.
  std::vector<phonesim::SessionRecord> Sessions(const std::string& address, std::size_t count) {
    auto records = phonesim::WaitForSessions(state_, address, count);
    EXPECT_EQ(records.size(), count) << "sessions of " << address;
    return records;
  }

  Bytes StoredBlock(const std::string& address) {
    std::vector<unsigned char> block;
    EXPECT_TRUE(phonesim::ReadStoredBlock(state_, address, block)) << address;
    return Bytes(block.begin(), block.end());
  }

  TempDir work_{"telvira-phonesim-test"};
  std::string dir_;
  std::string state_;
  // Not phonesim's default, so that --port is exercised; the address block is this
  // process's own, so any port will do.
  int port_ = 18739;
  std::unique_ptr<PhonesimRunner> sim_;
};

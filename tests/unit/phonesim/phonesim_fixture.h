// The fixture of phonesim's tests: a temp state folder, loopback addresses and a port of this
// test process's own (derived from its pid, so tests that run in parallel never meet), and the
// client steps of the block read, block write and firmware services.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "phonesim/session_record.h"
#include "phonesim_process.h"
#include "plain_socket.h"

using Bytes = std::vector<std::uint8_t>;

class PhonesimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/phonesim-test-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    state_ = dir_ + "/state";
    const unsigned pid = static_cast<unsigned>(getpid());
    net_ = "127." + std::to_string(1 + (pid / 256) % 254) + "." + std::to_string(pid % 256) + ".";
    port_ = 20000 + static_cast<int>(pid % 12000);
  }

  void TearDown() override {
    sim_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  // 127.X.Y.<host>: this test's own /24 of loopback addresses.
  std::string Addr(int host) const { return net_ + std::to_string(host); }

  bool Launch(const std::string& phones, const std::vector<std::string>& extra = {}) {
    const std::string ready = dir_ + "/ready";
    unlink(ready.c_str());
    std::vector<std::string> args{"--state",      state_,   "--phones",
                                  phones,         "--port", std::to_string(port_),
                                  "--ready-file", ready};
    args.insert(args.end(), extra.begin(), extra.end());
    sim_ = std::make_unique<PhonesimProcess>();
    return sim_->Start(args, LogPath(), ready);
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

  static void ExpectNothingFor(const plain_socket::Fd& fd, int ms, const char* what) {
    std::uint8_t reply[256];
    EXPECT_EQ(plain_socket::RecvOnce(fd, reply, sizeof reply, ms), -1) << what;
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

  std::string dir_;
  std::string state_;
  std::string net_;
  int port_ = 0;
  std::unique_ptr<PhonesimProcess> sim_;
};

#include "support/loopback_addresses.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

// Blocks 127.100.0 to 127.199.255: clear of 127.0.0.x, which other programs use.
constexpr unsigned kFirstA = 100;
constexpr unsigned kBlockCount = 100 * 256;

std::string LockDirectory() {
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
  return ec ? std::string("/tmp") : dir.string();
}

}  // namespace

// The lock files stay when a block is given back: removing one could let two processes lock
// different files of the same name.
std::unique_ptr<LoopbackBlock> LoopbackBlock::Take(unsigned hint) {
  const std::string dir = LockDirectory();
  const unsigned start = hint % kBlockCount;
  for (unsigned i = 0; i < kBlockCount; ++i) {
    const unsigned block = (start + i) % kBlockCount;
    const unsigned a = kFirstA + block / 256, b = block % 256;
    const std::string name =
        dir + "/telvira-loopback-127." + std::to_string(a) + "." + std::to_string(b) + ".lock";
    const int fd = open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) continue;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0)
      return std::unique_ptr<LoopbackBlock>(
          new LoopbackBlock((127u << 24) | (a << 16) | (b << 8), fd));
    close(fd);
  }
  return nullptr;
}

LoopbackBlock::~LoopbackBlock() { close(lockFd_); }

std::uint32_t LoopbackBlock::Address(int host) const {
  if (host < 1 || host > 254) {
    std::fprintf(stderr, "loopback host %d is outside 1-254\n", host);
    std::abort();
  }
  return base_ | static_cast<std::uint32_t>(host);
}

std::uint32_t LoopbackAddress(int host) {
  // Held until the process ends; the kernel drops the lock then, even after a crash.
  static const LoopbackBlock* const block = [] {
    LoopbackBlock* taken = LoopbackBlock::Take(static_cast<unsigned>(getpid())).release();
    if (taken == nullptr) {
      std::fprintf(stderr, "no free block of loopback addresses under %s\n",
                   LockDirectory().c_str());
      std::abort();
    }
    return taken;
  }();
  return block->Address(host);
}

std::string LoopbackAddressText(int host) { return DottedAddress(LoopbackAddress(host)); }

std::string DottedAddress(std::uint32_t hostOrder) {
  return std::to_string(hostOrder >> 24) + "." + std::to_string((hostOrder >> 16) & 255) + "." +
         std::to_string((hostOrder >> 8) & 255) + "." + std::to_string(hostOrder & 255);
}

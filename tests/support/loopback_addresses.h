// Loopback addresses of this test process's own. ctest runs many test processes at once, each
// with servers and simulated phones on 127.x.y.z; two processes must never bind the same
// address. The first call takes a free block 127.A.B.1-254 and holds an flock on
// $TMPDIR/telvira-loopback-127.A.B.lock for the rest of the process, so the next process takes
// the next free block. Any thread.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

// One block 127.A.B.1-254, held through an flock on its lock file until the object goes. The
// lock belongs to the open file, so a second Take in the same process skips a held block just
// as another process does.
class LoopbackBlock {
 public:
  // The first free block, searching from a place that depends on hint (so that processes
  // starting together rarely try the same blocks); nothing when every block is held.
  static std::unique_ptr<LoopbackBlock> Take(unsigned hint);
  ~LoopbackBlock();
  LoopbackBlock(const LoopbackBlock&) = delete;
  LoopbackBlock& operator=(const LoopbackBlock&) = delete;

  // 127.A.B.host in host byte order; host is 1 to 254.
  std::uint32_t Address(int host) const;

 private:
  LoopbackBlock(std::uint32_t base, int lockFd) : base_(base), lockFd_(lockFd) {}
  std::uint32_t base_;
  int lockFd_;
};

// 127.A.B.host of this process's block in host byte order; host is 1 to 254. Aborts the
// process when no block is free (every lock is held), which only a runaway could cause.
std::uint32_t LoopbackAddress(int host);
// The same as dotted text ("127.A.B.host").
std::string LoopbackAddressText(int host);
// Any address in host byte order as dotted text.
std::string DottedAddress(std::uint32_t hostOrder);

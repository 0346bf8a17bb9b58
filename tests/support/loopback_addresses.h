// Loopback addresses of this test process's own. ctest runs many test processes at once, each
// with servers and simulated phones on 127.x.y.z; two processes must never bind the same
// address. The first call takes a free block 127.A.B.1-254 and holds an flock on
// $TMPDIR/telvira-loopback-127.A.B.lock for the rest of the process, so the next process takes
// the next free block. Any thread.
#pragma once
#include <cstdint>
#include <string>

// 127.A.B.host of this process's block in host byte order; host is 1 to 254. Aborts the
// process when no block is free (every lock is held), which only a runaway could cause.
std::uint32_t LoopbackAddress(int host);
// The same as dotted text ("127.A.B.host").
std::string LoopbackAddressText(int host);
// Any address in host byte order as dotted text.
std::string DottedAddress(std::uint32_t hostOrder);

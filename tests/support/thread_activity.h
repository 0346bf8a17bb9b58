// What the threads of this test process are doing, read from /proc. A test that expects no
// reaction to something it did waits until every other thread has gone to sleep: once nothing
// runs, nothing more can come of it, and no quiet spell of a guessed length is needed.
#pragma once
#include <chrono>

// The kernel's id of the calling thread.
int CurrentThreadId();
// True when the thread of this process is asleep in the kernel (a wait, a poll, a read).
bool IsThreadAsleep(int threadId);
// Waits until every thread of this process but the caller is asleep, twice in a row with no
// thread having run in between; false when that did not happen within timeout.
bool WaitUntilOtherThreadsIdle(std::chrono::milliseconds timeout = std::chrono::seconds(10));

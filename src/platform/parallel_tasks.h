// Splitting one job over the cores the process may use: the load's passes read a whole fleet
// at once. Any thread.
#pragma once
#include <functional>

// The cores this process may run on (its affinity mask, so `taskset` counts), at least 1.
int UsableCores();

// Calls task(0), ..., task(count - 1), each once, on up to threads threads, the calling one
// among them, and returns when every call has returned. Tasks are handed out in index order.
void RunParallel(int count, int threads, const std::function<void(int index)>& task);

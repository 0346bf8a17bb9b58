// The workers of a run that reaches several phones at once: each takes the next phone of the
// work list in order until none is left, over a phone exchange of its own. Run's thread.
#pragma once
#include <cstddef>
#include <functional>

class PhoneExchange;
class UiHost;

// Calls work(index, exchange) once for each index 0 .. count - 1, on phonesAtOnce threads at
// most (the calling thread is the first of them), in index order; returns when every call has
// ended. The exchanges take the process exchange's waits and show their boxes through host.
void ForEachPhone(std::size_t count, int phonesAtOnce, UiHost& host,
                  const std::function<void(std::size_t index, PhoneExchange& exchange)>& work);

// The workers of a run that reaches several phones at once: each takes the next phone of the
// work list in order until none is left, over a phone exchange of its own. Run's thread.
#pragma once
#include <cstddef>
#include <functional>

#include "push/phone_exchange.h"

class UiHost;

// Calls work(index, exchange) once for each index 0 .. count - 1, on phonesAtOnce threads at
// most (the calling thread is the first of them), in index order; returns when every call has
// ended. The exchanges wait as timeouts says and show their boxes through host.
void ForEachPhone(std::size_t count, int phonesAtOnce, PhoneExchange::Timeouts timeouts,
                  UiHost& host,
                  const std::function<void(std::size_t index, PhoneExchange& exchange)>& work);

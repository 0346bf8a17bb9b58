#include "app/phone_workers.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "push/phone_exchange.h"

void ForEachPhone(std::size_t count, int phonesAtOnce, UiHost& host,
                  const std::function<void(std::size_t index, PhoneExchange& exchange)>& work) {
  PhoneExchange& process = ProcessPhoneExchange();
  process.SetHost(&host);
  for (std::size_t i = 0; i < count; ++i) work(i, process);
  process.SetHost(nullptr);
  (void)phonesAtOnce;
}

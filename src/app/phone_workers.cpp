#include "app/phone_workers.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "push/phone_exchange.h"

void ForEachPhone(std::size_t count, int phonesAtOnce, PhoneExchange::Timeouts timeouts,
                  UiHost& host,
                  const std::function<void(std::size_t index, PhoneExchange& exchange)>& work) {
  const std::size_t workers =
      std::min<std::size_t>(static_cast<std::size_t>(std::max(phonesAtOnce, 1)), count);
  const bool severalAtOnce = workers > 1;
  std::atomic<std::size_t> next{0};
  auto worker = [&] {
    // Each worker has its own links; a box names its phone while others run, and the waiting
    // threads sleep rather than spin when many links share the processors.
    PhoneExchange exchange(timeouts);
    exchange.SetHost(&host, severalAtOnce);
    for (std::size_t index; (index = next++) < count;) work(index, exchange);
  };
  std::vector<std::thread> pool;
  for (std::size_t w = 1; w < workers; ++w) pool.emplace_back(worker);
  worker();
  for (std::thread& t : pool) t.join();
}

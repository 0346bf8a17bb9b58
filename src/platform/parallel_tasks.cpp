/*
 * Threads claim indexes from one shared atomic counter, so a slow task holds up only the thread
 * that runs it.
 */
#include "platform/parallel_tasks.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

int UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

void RunParallel(int count, int threads, const std::function<void(int)>& task) {
  std::atomic<int> next{0};
  auto work = [&] {
    for (int i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;) task(i);
  };
  // The caller works too, hence the minus one: count 3 with threads 8 gives 2 helpers, and count 0
  // clamps -1 to none.
  const int helpers = std::clamp(std::min(threads, count) - 1, 0, 63);
  std::vector<std::jthread> pool;
  pool.reserve(static_cast<std::size_t>(helpers));
  // A thread the system refuses leaves its share to the others.
  try {
    for (int t = 0; t < helpers; ++t) pool.emplace_back(work);
  } catch (const std::system_error&) {
  }
  // On return the pool's destructor joins the helpers while next and work, declared before it,
  // still exist.
  work();
}

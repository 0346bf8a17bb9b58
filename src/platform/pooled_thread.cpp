#include "platform/pooled_thread.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

struct PooledThread::Job {
  std::function<void()> fn;
  std::mutex mutex;
  std::condition_variable cond;
  bool done = false;
  std::thread::id runner;
};

namespace {

constexpr auto kParkedLifetime = std::chrono::seconds(2);

struct Worker {
  std::condition_variable cond;
  std::shared_ptr<PooledThread::Job> job;  // guarded by the pool's mutex
};

struct Pool {
  std::mutex mutex;
  std::vector<Worker*> parked;
};

// Never destroyed: parked threads may still wait on it while the process ends.
Pool& ThePool() {
  static Pool* pool = new Pool;
  return *pool;
}

void WorkerMain(Worker* w, std::shared_ptr<PooledThread::Job> job) {
  Pool& pool = ThePool();
  for (;;) {
    {
      std::lock_guard lock(job->mutex);
      job->runner = std::this_thread::get_id();
    }
    job->fn();
    job->fn = nullptr;  // what the function captured goes before Join returns
    {
      // Parked before the owner learns of the end, so that a thread started right after
      // Join finds this one.
      std::lock_guard lock(pool.mutex);
      pool.parked.push_back(w);
    }
    {
      std::lock_guard lock(job->mutex);
      job->done = true;
      job->cond.notify_all();
    }
    job.reset();
    std::unique_lock lock(pool.mutex);
    if (!w->cond.wait_for(lock, kParkedLifetime, [w] { return w->job != nullptr; })) {
      std::erase(pool.parked, w);
      break;  // idle too long: this thread ends
    }
    job = std::move(w->job);
  }
  delete w;
}

}  // namespace

PooledThread::~PooledThread() {
  if (job_ && !IsCurrent()) Join();
}

bool PooledThread::Start(std::function<void()> fn) {
  if (job_) return false;
  auto job = std::make_shared<Job>();
  job->fn = std::move(fn);
  Pool& pool = ThePool();
  {
    std::lock_guard lock(pool.mutex);
    if (!pool.parked.empty()) {
      Worker* w = pool.parked.back();
      pool.parked.pop_back();
      w->job = job;
      job_ = job;
      w->cond.notify_one();
      return true;
    }
  }
  // Held before the thread exists: the function may ask IsCurrent() the moment it runs.
  job_ = job;
  Worker* w = new Worker;
  try {
    std::thread(WorkerMain, w, job).detach();
  } catch (const std::system_error&) {
    delete w;
    job_.reset();
    return false;
  }
  return true;
}

void PooledThread::Join() {
  if (!job_) return;
  std::unique_lock lock(job_->mutex);
  job_->cond.wait(lock, [this] { return job_->done; });
  lock.unlock();
  job_.reset();
}

bool PooledThread::IsCurrent() const {
  if (!job_) return false;
  std::lock_guard lock(job_->mutex);
  return job_->runner == std::this_thread::get_id();
}

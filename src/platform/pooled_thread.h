// PooledThread: runs one function on a thread of its own, like std::thread, but takes the thread
// from a small process-wide set of parked threads when one is there. Starting a new thread costs
// a few hundred microseconds on a virtual machine, waking a parked one a few dozen, and the link
// starts two threads for every connection. A parked thread ends after two idle seconds.
//
// Threads: Start, Join and Detach from the thread that owns the object; Join returns once the
// function has returned, after which its thread no longer touches anything of the caller's.
#pragma once
#include <functional>
#include <memory>

class PooledThread {
 public:
  PooledThread() = default;
  // Waits for the function to return, except on the thread that runs it (a thread that frees
  // its own owner), which is left to finish on its own.
  ~PooledThread();
  PooledThread(const PooledThread&) = delete;
  PooledThread& operator=(const PooledThread&) = delete;

  // False when no thread could be had; the function is then not run.
  bool Start(std::function<void()> fn);
  bool Joinable() const { return job_ != nullptr; }
  // Waits until the function has returned. Not on the thread that runs it.
  void Join();
  void Detach() { job_.reset(); }
  // True when the calling thread is the one running this object's function.
  bool IsCurrent() const;

  struct Job;

 private:
  std::shared_ptr<Job> job_;
};

#include "platform/stop_signals.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace {

constexpr unsigned char kQuit = 0;  // no signal has the number 0

// Read by the handler: lock-free atomics, as a handler may touch.
std::atomic<int> signalPipe{-1};
std::atomic<int> signalsSeen{0};
std::atomic<int> endStatus{0};
static_assert(std::atomic<int>::is_always_lock_free);

// The second signal: every thread ends now, in the kernel, whatever it is doing. _exit itself
// is not called: a sanitizer's hook on it would check and wait for the workers first
// (ThreadSanitizer waits a second and reports the threads not joined), and the workers would
// go on meanwhile.
[[noreturn]] void EndAtOnce(int signal) {
  const int status = endStatus >= 0 ? endStatus.load() : 128 + signal;
  for (;;) syscall(SYS_exit_group, status);
}

void OnStopSignal(int signal) {
  if (signalsSeen.fetch_add(1) > 0) EndAtOnce(signal);
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(signal);
  const int fd = signalPipe;
  if (fd >= 0) (void)!write(fd, &byte, 1);
  errno = saved;
}

}  // namespace

StopSignals::StopSignals(std::vector<int> signals, int status, std::function<void(int)> onFirst)
    : signals_(std::move(signals)),
      onFirst_(std::move(onFirst)),
      previous_(signals_.size()),
      installed_(signals_.size(), false) {
  if (pipe2(pipe_, O_CLOEXEC) != 0) return;
  signalsSeen = 0;
  endStatus = status;
  signalPipe = pipe_[1];
  thread_ = std::thread([this] { Listen(); });
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < signals_.size(); ++i)
    installed_[i] = sigaction(signals_[i], &action, &previous_[i]) == 0;
}

StopSignals::~StopSignals() {
  for (std::size_t i = 0; i < signals_.size(); ++i)
    if (installed_[i]) sigaction(signals_[i], &previous_[i], nullptr);
  if (thread_.joinable()) {
    const unsigned char byte = kQuit;
    (void)!write(pipe_[1], &byte, 1);
    thread_.join();
  }
  signalPipe = -1;
  for (int fd : pipe_)
    if (fd >= 0) close(fd);
}

void StopSignals::Listen() {
  for (;;) {
    unsigned char byte = 0;
    const ssize_t n = read(pipe_[0], &byte, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || byte == kQuit) return;
    if (onFirst_) onFirst_(byte);
  }
}

#include "cli/cli_interrupt.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "app/run_base.h"
#include "platform/ui_host.h"

namespace {

constexpr char kInterrupt = 'i';
// Each asks a run to stop as Ctrl-C does.
constexpr int kStopSignals[3] = {SIGINT, SIGTERM, SIGHUP};
constexpr char kQuit = 'q';

// Read by the handler: lock-free atomics, as a handler may touch.
std::atomic<int> interruptPipe{-1};
std::atomic<int> interrupts{0};
static_assert(std::atomic<int>::is_always_lock_free);

// The second Ctrl-C: every thread ends now, in the kernel, whatever it is doing. Nothing is left
// to write: each line of stdout and each block of the update log has gone out whole as it was
// made. _exit itself is not called: a sanitizer's hook on it would check and wait for the
// workers first (ThreadSanitizer waits a second and reports the threads not joined), and the
// workers would go on printing meanwhile.
[[noreturn]] void EndAtOnce() {
  for (;;) syscall(SYS_exit_group, kInterruptedStatus);
}

void OnInterrupt(int) {
  if (interrupts.fetch_add(1) > 0) EndAtOnce();
  const int saved = errno;
  const char byte = kInterrupt;
  const int fd = interruptPipe;
  if (fd >= 0) (void)!write(fd, &byte, 1);
  errno = saved;
}

}  // namespace

StopOnInterrupt::StopOnInterrupt(std::function<void()> onFirst) : m_onFirst(std::move(onFirst)) {
  if (pipe2(m_pipe, O_CLOEXEC) != 0) return;
  interrupts = 0;
  interruptPipe = m_pipe[1];
  m_thread = std::thread([this] { Listen(); });
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int i = 0; i < 3; ++i)
    m_installed[i] = sigaction(kStopSignals[i], &action, &m_previous[i]) == 0;
}

StopOnInterrupt::~StopOnInterrupt() {
  for (int i = 0; i < 3; ++i)
    if (m_installed[i]) sigaction(kStopSignals[i], &m_previous[i], nullptr);
  if (m_thread.joinable()) {
    const char byte = kQuit;
    (void)!write(m_pipe[1], &byte, 1);
    m_thread.join();
  }
  interruptPipe = -1;
  for (int fd : m_pipe)
    if (fd >= 0) close(fd);
}

void StopOnInterrupt::Listen() {
  for (;;) {
    char byte = 0;
    const ssize_t n = read(m_pipe[0], &byte, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || byte == kQuit) return;
    if (m_onFirst) m_onFirst();
  }
}

std::function<void()> AnnounceAndStop(RunBase& run, UiHost& host, const std::string& finishing) {
  return [&run, &host, finishing] {
    host.ShowMessage("Stopping: " + finishing + " finish; Ctrl-C again ends at once",
                     MessageStyle::kPlain);
    run.RequestStop();
  };
}

#include "firmware/loader_process.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "loader/state_log.h"

extern char** environ;

LoaderEnvironment::LoaderEnvironment(const std::string& stateLogKey) {
  const std::string prefix = std::string(kStateLogKeyVariable) + "=";
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    if (std::strncmp(*entry, prefix.c_str(), prefix.size()) == 0) continue;
    entries_.emplace_back(*entry);
  }
  entries_.push_back(prefix + stateLogKey);
  for (std::string& entry : entries_) pointers_.push_back(entry.data());
  pointers_.push_back(nullptr);
}

pid_t SpawnLoader(const std::filesystem::path& loaderPath, const std::string& commandLine,
                  const LoaderEnvironment& environment) {
  if (loaderPath.empty()) return -1;
  std::string program = loaderPath.string();
  std::string line = commandLine;
  char* argv[] = {program.data(), line.data(), nullptr};
  pid_t pid = -1;
  // A Ctrl-C at the terminal asks the run to stop, and a loader that runs finishes its phone:
  // the loader starts with the interrupt blocked, so the terminal's signal never ends it.
  posix_spawnattr_t attributes;
  if (posix_spawnattr_init(&attributes) != 0) return -1;
  sigset_t mask;
  sigemptyset(&mask);
  sigaddset(&mask, SIGINT);
  posix_spawnattr_setsigmask(&attributes, &mask);
  // A group of its own (led by the loader), so that a loader that overran is ended whole.
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
  // posix_spawn, not posix_spawnp: the loader is never looked up in PATH or the current folder.
  const int spawned =
      posix_spawn(&pid, program.c_str(), nullptr, &attributes, argv, environment.Envp());
  posix_spawnattr_destroy(&attributes);
  return spawned == 0 ? pid : -1;
}

namespace {

// Reaps pid, which has ended or is about to; false when SIGKILL ended it.
bool Reap(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return !(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

// Waits until pid has ended (not reaped) or timeoutMs have passed; true when it has ended.
bool WaitUntilEnded(pid_t pid, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  auto msLeft = [&] {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<long long>(0, left.count()));
  };
  // The process's descriptor becomes readable when it ends: one sleep until then.
  const int pidFd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (pidFd >= 0) {
    for (;;) {
      pollfd ready{pidFd, POLLIN, 0};
      const int n = poll(&ready, 1, msLeft());
      if (n < 0 && errno == EINTR) continue;
      close(pidFd);
      return n > 0;
    }
  }
  // A kernel without process descriptors: a look every quarter of a second.
  for (;;) {
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        info.si_pid == pid)
      return true;
    if (msLeft() == 0) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(250, msLeft())));
  }
}

}  // namespace

bool WaitForLoader(pid_t pid, int boundMs) {
  if (WaitUntilEnded(pid, boundMs)) {
    Reap(pid);
    return true;
  }
  // Not reaped yet, so the group's number is still the loader's: nobody else's is hit.
  kill(-pid, SIGKILL);
  // A loader that ended by itself in the meantime has its outcome all the same.
  return Reap(pid);
}

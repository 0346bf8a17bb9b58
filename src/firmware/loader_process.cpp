#include "firmware/loader_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

#include "loader/state_log.h"

extern char** environ;

LoaderEnvironment::LoaderEnvironment(const std::string& stateLogKey) {
  const std::string prefix = std::string(kStateLogKeyVariable) + "=";
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    if (std::strncmp(*entry, prefix.c_str(), prefix.size()) == 0) continue;
    m_entries.emplace_back(*entry);
  }
  m_entries.push_back(prefix + stateLogKey);
  for (std::string& entry : m_entries) m_pointers.push_back(entry.data());
  m_pointers.push_back(nullptr);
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
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  // posix_spawn, not posix_spawnp: the loader is never looked up in PATH or the current folder.
  const int spawned =
      posix_spawn(&pid, program.c_str(), nullptr, &attributes, argv, environment.Envp());
  posix_spawnattr_destroy(&attributes);
  return spawned == 0 ? pid : -1;
}

void WaitForLoader(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

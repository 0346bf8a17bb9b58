// Starting one Loadmule process and waiting for it: posix_spawn of the program at a fixed path
// (the folder of the running executable, never the current folder), the whole six-field line as
// ONE argument, and an environment that names the run's own state log key. Each loader leads a
// process group of its own, so that a loader that overran its bound is ended with everything it
// started. Any thread.
#pragma once
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

// The environment each loader of a run gets: this process's environment with
// TELVIRA_STATE_LOG_KEY set to stateLogKey. Built once, on the thread that starts the run, and
// only read while loaders start.
class LoaderEnvironment {
 public:
  explicit LoaderEnvironment(const std::string& stateLogKey);
  char* const* Envp() const { return pointers_.data(); }

 private:
  std::vector<std::string> entries_;
  std::vector<char*> pointers_;
};

// Starts loaderPath with argv {loaderPath, commandLine} as the leader of a new process group.
// The process id, or -1 when it could not be started (no such file, not executable, out of
// processes).
pid_t SpawnLoader(const std::filesystem::path& loaderPath, const std::string& commandLine,
                  const LoaderEnvironment& environment);

// Waits up to boundMs for the loader to end (interrupted waits are resumed) and reaps it. True
// when it ended by itself; false when it was still running after boundMs: its whole process
// group was then killed (SIGKILL) and the loader reaped.
bool WaitForLoader(pid_t pid, int boundMs);

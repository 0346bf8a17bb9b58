// Runs the phonesim program as a child process for its tests: start and wait until every
// listener is up, signal, wait for the exit status.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

class PhonesimProcess {
 public:
  PhonesimProcess() = default;
  PhonesimProcess(const PhonesimProcess&) = delete;
  PhonesimProcess& operator=(const PhonesimProcess&) = delete;
  ~PhonesimProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  // Starts phonesim with `args`, its output going to `logFile`; with a ready file among the
  // args, returns once that file exists (false if phonesim ended or 10 s passed first).
  bool Start(const std::vector<std::string>& args, const std::string& logFile,
             const std::string& readyFile = "") {
    std::vector<std::string> all{PHONESIM_EXE};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
      pid_ = -1;
      return false;
    }
    if (readyFile.empty()) return true;
    for (int waited = 0; waited < 10000; waited += 5) {
      if (access(readyFile.c_str(), F_OK) == 0) return true;
      if (WaitExit(0) != kRunning) return false;
      poll(nullptr, 0, 5);
    }
    return false;
  }

  bool Signal(int signal) const { return pid_ > 0 && kill(pid_, signal) == 0; }

  static constexpr int kRunning = -1000;

  // The exit status once phonesim has ended within `timeoutMs`, 128 + n when a signal n
  // ended it, kRunning while it still runs.
  int WaitExit(int timeoutMs) {
    if (pid_ <= 0) return exitStatus_;
    for (int waited = 0;; waited += 5) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return exitStatus_;
      }
      if (waited >= timeoutMs) return kRunning;
      poll(nullptr, 0, 5);
    }
  }

 private:
  pid_t pid_ = -1;
  int exitStatus_ = kRunning;
};

inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

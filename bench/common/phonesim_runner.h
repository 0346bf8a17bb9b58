// Runs phonesim for the length of a benchmark: spawned on the given phones with a state folder of
// its own, ready once its ready file appears, stopped with SIGTERM and reaped when the object
// goes. Header-only, POSIX only.
#pragma once
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace bench {

class PhonesimRunner {
 public:
  // extraArgs: what follows --state DIR --phones ADDRS (for example {"--fault", "A=slow:5"}).
  PhonesimRunner(const std::string& exe, const std::string& phones,
                 std::vector<std::string> extraArgs = {}) {
    char dir[] = "/tmp/telvira-bench-phonesim-XXXXXX";
    if (!mkdtemp(dir)) return;
    state_ = dir;
    const std::string ready = state_ + "/ready";
    std::vector<std::string> argv = {exe,    "--state",      state_, "--phones",
                                     phones, "--ready-file", ready};
    argv.insert(argv.end(), extraArgs.begin(), extraArgs.end());
    std::vector<char*> cargv;
    for (std::string& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    if (posix_spawn(&pid_, exe.c_str(), nullptr, nullptr, cargv.data(), environ) != 0) {
      pid_ = -1;
      return;
    }
    for (int waited = 0; waited < 5000; waited += 5) {
      if (std::filesystem::exists(ready)) {
        ready_ = true;
        return;
      }
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  ~PhonesimRunner() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
    std::error_code ec;
    if (!state_.empty()) std::filesystem::remove_all(state_, ec);
  }
  PhonesimRunner(const PhonesimRunner&) = delete;
  PhonesimRunner& operator=(const PhonesimRunner&) = delete;

  bool Ready() const { return ready_; }
  const std::string& StateDir() const { return state_; }

 private:
  std::string state_;
  pid_t pid_ = -1;
  bool ready_ = false;
};

}  // namespace bench

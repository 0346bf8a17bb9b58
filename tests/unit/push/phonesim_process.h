// Runs phonesim for the length of a test: spawned with the given phones and faults, ready when
// its ready file appears, stopped with SIGTERM and reaped when the object goes.
#pragma once
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

class PhonesimProcess {
 public:
  // args: everything after --state DIR (--phones ..., --fault ...).
  PhonesimProcess(const std::string& stateDir, std::vector<std::string> args)
      : stateDir_(stateDir) {
    std::filesystem::create_directories(stateDir);
    const std::string ready = stateDir + "/ready";
    std::filesystem::remove(ready);
    std::vector<std::string> argv = {PHONESIM_EXE, "--state", stateDir, "--ready-file", ready};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    for (std::string& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    if (posix_spawn(&pid_, PHONESIM_EXE, nullptr, nullptr, cargv.data(), environ) != 0) {
      pid_ = -1;
      return;
    }
    for (int waited = 0; waited < 5000; waited += 10) {
      if (std::filesystem::exists(ready)) {
        ready_ = true;
        return;
      }
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ~PhonesimProcess() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  PhonesimProcess(const PhonesimProcess&) = delete;
  PhonesimProcess& operator=(const PhonesimProcess&) = delete;

  bool Ready() const { return ready_; }
  const std::string& StateDir() const { return stateDir_; }

 private:
  std::string stateDir_;
  pid_t pid_ = -1;
  bool ready_ = false;
};

/*
 * Runs one phonesim child at a time and tracks it through pid_, which is positive only while there
 * is a child still to be reaped. Start builds the command line, hands it to Spawn and polls for
 * the ready file; WaitExit is where the child is reaped, and Stop relies on it after each signal.
 * The marker functions use a short TCP connection as a fence in the recorded sessions.
 */
#include "support/phonesim_runner.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "phonesim/options.h"
#include "support/wait_for.h"

extern char** environ;

bool PhonesimRunner::Spawn(const std::string& exe, const std::vector<std::string>& args,
                           const std::string& logFile) {
  Stop();
  exitStatus_ = kRunning;
  ready_ = false;
  std::vector<std::string> all{exe};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!logFile.empty()) {
    // Descriptor 2 becomes a duplicate of 1, so both streams share one open file, and O_APPEND
    // keeps what earlier runs wrote to the log.
    posix_spawn_file_actions_addopen(&actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  }
  const int rc = posix_spawn(&pid_, exe.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // After a failed spawn the content of pid_ is unspecified; -1 makes Stop, Signal and WaitExit
  // treat it as no child.
  if (rc != 0) pid_ = -1;
  return rc == 0;
}

bool PhonesimRunner::Start(const PhonesimOptions& options, std::chrono::milliseconds timeout) {
  // The old child has to end before work_ is replaced, because that deletes the folder holding its
  // ready file and perhaps its state. The Stop inside Spawn then finds nothing to do.
  Stop();
  work_ = std::make_unique<TempDir>("telvira-phonesim");
  if (work_->path().empty()) return false;
  stateDir_ = options.stateDir.empty() ? work_->File("state") : options.stateDir;
  readyFile_ = work_->File("ready");
  std::vector<std::string> args{"--state",      stateDir_,      "--phones",
                                options.phones, "--ready-file", readyFile_};
  // Kept even when no --port is passed, since SessionsBeforeMarker has to connect to the port
  // phonesim chose by default.
  port_ = options.port != 0 ? options.port : phonesim::Options{}.port;
  if (options.port != 0) {
    args.push_back("--port");
    args.push_back(std::to_string(options.port));
  }
  for (const std::string& fault : options.faults) {
    args.push_back("--fault");
    args.push_back(fault);
  }
  args.insert(args.end(), options.extraArgs.begin(), options.extraArgs.end());
  if (!Spawn(options.exe, args, options.logFile)) return false;
  // phonesim writes the ready file (by rename, so it is whole) once every listener is up; it
  // ends instead when a listener cannot be opened.
  WaitFor(
      [&] {
        ready_ = access(readyFile_.c_str(), F_OK) == 0;
        return ready_ || WaitExit(std::chrono::milliseconds(0)) != kRunning;
      },
      timeout);
  return ready_;
}

// The pid_ check matters: kill with -1 would signal every process this one may signal.
bool PhonesimRunner::Signal(int signal) const { return pid_ > 0 && kill(pid_, signal) == 0; }

int PhonesimRunner::WaitExit(std::chrono::milliseconds timeout) {
  if (pid_ <= 0) return exitStatus_;
  WaitFor(
      [this] {
        int status = 0;
        // WNOHANG makes waitpid return 0 while the child runs, so the wait goes on.
        if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
        // Once reaped, the number may be reused by another process, so it is dropped here; later
        // calls return the saved exitStatus_.
        pid_ = -1;
        // An exit with 3 gives 3; an end by SIGTERM, signal 15, gives 143.
        exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return true;
      },
      timeout);
  return pid_ > 0 ? kRunning : exitStatus_;
}

std::optional<std::vector<phonesim::SessionRecord>> PhonesimRunner::SessionsBeforeMarker(
    const std::string& address, std::chrono::milliseconds timeout) {
  return SessionsBeforeMarkerOf(stateDir_, address, port_, timeout);
}

std::optional<std::vector<phonesim::SessionRecord>> SessionsBeforeMarkerOf(
    const std::string& stateDir, const std::string& address, int port,
    std::chrono::milliseconds timeout) {
  sockaddr_in phone{};
  phone.sin_family = AF_INET;
  phone.sin_port = htons(static_cast<std::uint16_t>(port));
  if (inet_pton(AF_INET, address.c_str(), &phone.sin_addr) != 1) return std::nullopt;
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  sockaddr_in local{};
  socklen_t length = sizeof local;
  // The local address and port identify this connection in the records, and they must be read
  // before close.
  const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&phone), sizeof phone) == 0 &&
                         getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) == 0;
  close(fd);
  if (!connected) return std::nullopt;
  char host[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &local.sin_addr, host, sizeof host);
  const std::string marker = std::string(host) + ":" + std::to_string(ntohs(local.sin_port));
  std::vector<phonesim::SessionRecord> before;
  const bool seen = WaitFor(
      [&] {
        before = phonesim::ReadSessions(stateDir, address);
        for (std::size_t i = 0; i < before.size(); ++i) {
          if (before[i].peer == marker) {
            // Drops the marker and whatever follows it: found at index 2, it leaves records 0 and
            // 1.
            before.resize(i);
            return true;
          }
        }
        return false;
      },
      timeout);
  // No value means the marker never showed up, which callers must tell apart from an empty list,
  // where nothing came before it.
  if (!seen) return std::nullopt;
  return before;
}

void PhonesimRunner::Stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  if (WaitExit(std::chrono::seconds(5)) == kRunning) {
    kill(pid_, SIGKILL);
    WaitExit(std::chrono::seconds(5));
  }
  ready_ = false;
}

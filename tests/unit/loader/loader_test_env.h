// What the loader's tests share: a temp folder, loopback addresses of this test process's own,
// a child process (phonesim or Loadmule) with its own environment and output file, and a
// phonesim serving the phones' port 8739, which is the only port a loader connects to.
#pragma once
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace loadertest {

class TempDir {
 public:
  TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "telvira-loader-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// 127.A.B.host, host order: a block of this process's own (from its pid, in a range no other
// test uses), so that tests running at once never bind the same address and port 8739.
inline std::uint32_t LoaderTestAddress(int host) {
  const unsigned pid = static_cast<unsigned>(getpid());
  const unsigned a = 224 + (pid / 256) % 16;
  const unsigned b = pid % 256;
  return (127u << 24) | (a << 16) | (b << 8) | static_cast<unsigned>(host);
}

inline std::string DottedText(std::uint32_t hostOrder) {
  return std::to_string(hostOrder >> 24) + "." + std::to_string((hostOrder >> 16) & 255) + "." +
         std::to_string((hostOrder >> 8) & 255) + "." + std::to_string(hostOrder & 255);
}

inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool WriteWholeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// One child process; killed when the object goes if it still runs.
class Child {
 public:
  static constexpr int kRunning = -1000;

  Child() = default;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  // Runs exe with args; env's entries are set (an empty value removes the variable) on top of
  // this process's environment; stdout and stderr go to outputFile.
  bool Start(const std::string& exe, const std::vector<std::string>& args,
             const std::map<std::string, std::string>& env, const std::string& outputFile) {
    std::vector<std::string> argStore{exe};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e) {
      const std::string entry(*e);
      if (!env.count(entry.substr(0, entry.find('=')))) envStore.push_back(entry);
    }
    for (const auto& [name, value] : env)
      if (!value.empty()) envStore.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const int rc = posix_spawn(&pid_, exe.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) pid_ = -1;
    return rc == 0;
  }

  bool Running() { return WaitExit(0) == kRunning; }

  // The exit status once the child has ended within timeoutMs (128 + n for signal n),
  // kRunning while it still runs.
  int WaitExit(int timeoutMs) {
    for (int waited = 0; pid_ > 0; waited += 5) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        break;
      }
      if (waited >= timeoutMs) return kRunning;
      poll(nullptr, 0, 5);
    }
    return status_;
  }

 private:
  pid_t pid_ = -1;
  int status_ = kRunning;
};

// phonesim on port 8739 of the given phones, with its state in dir/state.
class Phones {
 public:
  // False when phonesim did not come up within 10 s.
  bool Start(const TempDir& dir, const std::string& phones, const std::vector<std::string>& extra) {
    state_ = dir / "state";
    const std::string ready = dir / "phonesim.ready";
    std::vector<std::string> args{"--state", state_, "--phones",     phones,
                                  "--port",  "8739", "--ready-file", ready};
    args.insert(args.end(), extra.begin(), extra.end());
    if (!sim_.Start(PHONESIM_EXE, args, {}, dir / "phonesim.log")) return false;
    for (int waited = 0; waited < 10000; waited += 5) {
      if (access(ready.c_str(), F_OK) == 0) return true;
      if (!sim_.Running()) return false;
      poll(nullptr, 0, 5);
    }
    return false;
  }
  const std::string& StateDir() const { return state_; }

 private:
  Child sim_;
  std::string state_;
};

}  // namespace loadertest

namespace loadertest {

// A bare listener on hostOrder:8739 that accepts nothing: whether a connection was attempted
// shows in its queue.
class Listener {
 public:
  explicit Listener(std::uint32_t hostOrder) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(8739);
    sa.sin_addr.s_addr = htonl(hostOrder);
    ok_ = bind(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 && listen(fd_, 8) == 0;
  }
  ~Listener() { close(fd_); }
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;
  bool ok() const { return ok_; }
  // A connection waits in the queue at this moment.
  bool HasPending() const {
    pollfd p{fd_, POLLIN, 0};
    return poll(&p, 1, 0) == 1;
  }

 private:
  int fd_ = -1;
  bool ok_ = false;
};

}  // namespace loadertest

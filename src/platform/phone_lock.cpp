#include "platform/phone_lock.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "platform/registry.h"

namespace {

// A folder for lock files: made 0700 if missing, and taken only when it is a real folder (not
// a link) of this user.
bool UsableFolder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
    return false;
  return ::chmod(folder.c_str(), 0700) == 0 && ::access(folder.c_str(), W_OK) == 0;
}

}  // namespace

std::string PhoneLockFolder() {
  // The runtime folder is the user's alone and emptied at logout; a settings tree of its own
  // (TELVIRA_HKCU) keeps its locks to itself. Where neither can be written (settings that
  // cannot be saved), a folder of this user's own in /tmp.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::vector<std::filesystem::path> candidates;
  if (runtime != nullptr && *runtime != '\0' && std::getenv("TELVIRA_HKCU") == nullptr)
    candidates.push_back(std::filesystem::path(runtime) / "telvira-phone-locks");
  candidates.push_back(Registry::Root() / "telvira-phone-locks");
  candidates.push_back("/tmp/telvira-phone-locks-" + std::to_string(::geteuid()));
  for (const auto& folder : candidates)
    if (UsableFolder(folder)) return folder.string();
  return candidates.back().string();
}

bool PhoneLock::Acquire(const std::string& address, int waitMs,
                        const std::function<bool()>& giveUp) {
  Release();
  // An address text goes into a file name: only the characters of a dotted quad.
  std::string name;
  for (char c : address) name += (c >= '0' && c <= '9') || c == '.' ? c : '_';
  const std::string folder = PhoneLockFolder();
  const int fd = ::open((folder + "/" + name + ".lock").c_str(),
                        O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = EINVAL;
    return false;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      fd_ = fd;
      return true;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) break;
    if (std::chrono::steady_clock::now() >= deadline || (giveUp && giveUp())) {
      errno = EWOULDBLOCK;
      break;
    }
    // flock has no timed wait; the holder's exchange lasts seconds, so a short pause between
    // tries costs nothing that matters.
    ::poll(nullptr, 0, 20);
  }
  const int saved = errno;
  ::close(fd);
  errno = saved;
  return false;
}

void PhoneLock::Release() {
  if (fd_ >= 0) ::close(fd_);  // closing the descriptor drops the lock
  fd_ = -1;
}

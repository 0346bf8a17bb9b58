/*
 * Gives a run a locked file of its own for the phones it has finished, and finds such files that
 * no run holds any more. Create has to succeed before Append, which otherwise fails with EBADF.
 * Remove deletes the file, while the destructor just closes it. The lock lives as long as the open
 * descriptor, and LeftFirmwareJournals tests that lock, not the pid in the name.
 */
#include "firmware/firmware_journal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>

namespace {

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

FirmwareJournal::~FirmwareJournal() {
  if (fd_ >= 0) ::close(fd_);
}

bool FirmwareJournal::Create(const std::filesystem::path& logPath) {
  // Shared by all journals of the process, so two of them never try the same name; a name can
  // still be taken by a file from an earlier process that had the same pid.
  static std::atomic<unsigned> counter{0};
  for (int tries = 0; tries < 100; ++tries) {
    std::filesystem::path path = logPath;
    path +=
        "." + std::to_string(::getpid()) + "-" + std::to_string(counter++) + kFirmwareJournalSuffix;
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return false;
    // The lock tells a live run's journal from one a killed run left; the kernel drops it
    // however the run ends.
    if (::fchmod(fd, 0600) != 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      // close and unlink may overwrite errno, and the caller is promised the first failure's.
      const int error = errno;
      ::close(fd);
      ::unlink(path.c_str());
      errno = error;
      return false;
    }
    fd_ = fd;
    path_ = std::move(path);
    return true;
  }
  errno = EEXIST;
  return false;
}

bool FirmwareJournal::Append(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') bytes.push_back('\r');
    bytes.push_back(c);
  }
  std::lock_guard lock(mutex_);
  if (fd_ < 0) {
    errno = EBADF;
    return false;
  }
  struct stat st {};
  // The size before the entry is the point to cut back to: if 30 of 80 bytes reach a 500-byte
  // journal, it returns to 500. The mutex is held from here to the end, so no other thread's entry
  // can lie behind that point.
  const bool sized = ::fstat(fd_, &st) == 0;
  std::string_view rest = bytes;
  while (!rest.empty()) {
    const ssize_t n = ::write(fd_, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A cut entry is taken back: the journal holds whole entries only.
      const int error = n == 0 ? EIO : errno;
      if (sized) (void)::ftruncate(fd_, st.st_size);
      errno = error;
      return false;
    }
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void FirmwareJournal::Remove() {
  std::lock_guard lock(mutex_);
  if (fd_ < 0) return;
  // Only the file this run made: a name that now leads elsewhere is left alone.
  struct stat mine {
  }, now{};
  if (::fstat(fd_, &mine) == 0 && ::lstat(path_.c_str(), &now) == 0 && mine.st_dev == now.st_dev &&
      mine.st_ino == now.st_ino)
    ::unlink(path_.c_str());
  ::close(fd_);
  // Makes a second Remove do nothing, a later Append fail, and the destructor leave alone a
  // descriptor number that may be reused by then.
  fd_ = -1;
}

std::vector<std::filesystem::path> LeftFirmwareJournals(const std::filesystem::path& logPath) {
  std::vector<std::filesystem::path> left;
  std::filesystem::path folder = logPath.parent_path();
  // A log path without a folder part has an empty parent, which cannot be opened as a directory.
  if (folder.empty()) folder = ".";
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (!EndsWith(name, kFirmwareJournalSuffix)) continue;
    // O_NONBLOCK keeps a FIFO with a matching name from blocking the open until a writer comes.
    const int fd = ::open(it->path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    // The lock tried next is shared: it conflicts with a run's exclusive one, but two searches at
    // the same time do not hide a journal from each other. Closing the descriptor drops it.
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    // A journal whose lock can be taken has no live run behind it.
    if (regular && ::flock(fd, LOCK_SH | LOCK_NB) == 0) left.push_back(it->path());
    ::close(fd);
  }
  std::sort(left.begin(), left.end());
  return left;
}

std::string LeftJournalNote(const std::filesystem::path& journal) {
  return "A firmware run was killed before its report: " + journal.string() +
         " holds the phones it finished.";
}

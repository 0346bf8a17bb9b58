#include "platform/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>

#include "platform/new_file.h"

namespace {

// Writes every byte or none: a write the disk cut short is taken back, so the file ends where it
// ended before. False (errno set) when the bytes could not be written whole.
bool WriteWholeOrNothing(int fd, std::string_view bytes) {
  struct stat st {};
  const bool sized = ::fstat(fd, &st) == 0;
  std::string_view rest = bytes;
  while (!rest.empty()) {
    const ssize_t n = ::write(fd, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = n == 0 ? EIO : errno;
      if (sized && rest.size() != bytes.size()) (void)::ftruncate(fd, st.st_size);
      errno = error;
      return false;
    }
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// The files this process created with kCreateNew (the update logs), by path: later appends go
// through the descriptor of the creation, never through whatever the name leads to by then.
struct CreatedFile {
  int fd = -1;
  dev_t device = 0;
  ino_t inode = 0;
};
std::mutex createdMutex;
std::map<std::string, CreatedFile>& CreatedFiles() {
  static std::map<std::string, CreatedFile> files;
  return files;
}
// A window open for days makes a log per load; the oldest descriptors go.
constexpr std::size_t kMaxCreatedFiles = 64;

std::string Key(const std::filesystem::path& path) { return path.lexically_normal().string(); }

void RememberCreated(const std::filesystem::path& path, int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return;
  const int kept = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (kept < 0) return;
  std::lock_guard lock(createdMutex);
  auto& files = CreatedFiles();
  if (files.size() >= kMaxCreatedFiles) {
    ::close(files.begin()->second.fd);
    files.erase(files.begin());
  }
  auto [at, added] = files.try_emplace(Key(path));
  if (!added) ::close(at->second.fd);
  at->second = {kept, st.st_dev, st.st_ino};
}

// A descriptor for appending to a file this process created; -2 when it created none at path,
// -1 (errno set) when the name no longer leads to it.
int OpenCreated(const std::filesystem::path& path) {
  std::lock_guard lock(createdMutex);
  const auto at = CreatedFiles().find(Key(path));
  if (at == CreatedFiles().end()) return -2;
  struct stat now {};
  if (::lstat(path.c_str(), &now) != 0) return -1;
  if (!S_ISREG(now.st_mode) || now.st_dev != at->second.device || now.st_ino != at->second.inode) {
    errno = ESTALE;
    return -1;
  }
  const int fd = ::fcntl(at->second.fd, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return -1;
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_APPEND) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

TextFileWriter::~TextFileWriter() { Close(); }

bool TextFileWriter::Open(const std::filesystem::path& path, Mode mode) {
  Close();
  error_ = 0;
  int fd = -1;
  if (mode == kAppendExisting) fd = OpenCreated(path);
  if (fd == -1 && mode == kAppendExisting) return false;
  if (fd < 0) {
    // O_NONBLOCK: a FIFO planted under the name must not hang the open.
    int flags = O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    if (mode == kCreate) flags |= O_CREAT | O_TRUNC;
    if (mode == kCreateNew) flags |= O_CREAT | O_EXCL;
    if (mode == kAppendExisting) flags |= O_APPEND;
    fd = ::open(path.c_str(), flags, 0644);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
      return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (mode == kCreateNew) RememberCreated(path, fd);
  }
  fd_ = fd;
  return true;
}

bool TextFileWriter::Flush() {
  if (buffer_.empty()) return error_ == 0;
  const bool written = error_ == 0 && WriteWholeOrNothing(fd_, buffer_);
  if (!written && error_ == 0) error_ = errno;
  buffer_.clear();
  return written;
}

bool TextFileWriter::Write(std::string_view text) {
  if (fd_ < 0) return false;
  buffer_.reserve(buffer_.size() + text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') buffer_.push_back('\r');
    buffer_.push_back(c);
  }
  constexpr std::size_t kFlushSize = 1 << 16;
  if (buffer_.size() >= kFlushSize) Flush();
  return error_ == 0;
}

bool TextFileWriter::Close() {
  if (fd_ < 0) return true;
  Flush();
  if (::close(fd_) != 0 && error_ == 0) error_ = errno;
  fd_ = -1;
  buffer_.clear();
  if (error_ != 0) errno = error_;
  return error_ == 0;
}

namespace {
std::mutex appendMutex;
}

bool AppendWhole(TextFileWriter& writer, std::string_view text) {
  // The writer's buffer goes out with the close, so both happen under the lock.
  std::lock_guard lock(appendMutex);
  const bool written = writer.Write(text);
  return writer.Close() && written;
}

bool AppendWhole(const std::filesystem::path& path, std::string_view text) {
  TextFileWriter writer;
  if (!writer.Open(path, TextFileWriter::kAppendExisting)) return false;
  return AppendWhole(writer, text);
}

bool EndLastLine(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file || file.tellg() <= 0) return true;
  file.seekg(-1, std::ios::end);
  char last = '\n';
  if (!file.get(last) || last == '\n') return true;
  file.close();
  return AppendWhole(path, "\n");
}

TextFileReader::~TextFileReader() { Close(); }

bool TextFileReader::Open(const std::filesystem::path& path) {
  Close();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  // Lines are short; Fill doubles the buffer for a longer one. A larger start costs every open
  // the zeroing of memory that is never read.
  buffer_.resize(std::size_t{1} << 16);
  begin_ = end_ = 0;
  eof_ = false;
  return true;
}

bool TextFileReader::Fill() {
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
  for (;;) {
    ssize_t n = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) eof_ = true;
    end_ += static_cast<std::size_t>(n);
    return true;
  }
}

TextFileReader::Result TextFileReader::ReadLine(std::string& line) {
  if (fd_ < 0) return kError;
  std::size_t scanned = begin_;
  for (;;) {
    const char* start = buffer_.data() + scanned;
    const void* lf = std::memchr(start, '\n', end_ - scanned);
    if (lf) {
      std::size_t at = static_cast<std::size_t>(static_cast<const char*>(lf) - buffer_.data());
      std::size_t stop = (at > begin_ && buffer_[at - 1] == '\r') ? at - 1 : at;
      line.assign(buffer_.data() + begin_, stop - begin_);
      begin_ = at + 1;
      return kLine;
    }
    if (eof_) {
      if (begin_ == end_) return kEnd;
      line.assign(buffer_.data() + begin_, end_ - begin_);
      begin_ = end_;
      return kLine;
    }
    std::size_t consumed = begin_;
    scanned = end_;
    if (!Fill()) return kError;
    scanned -= consumed;
  }
}

bool TextFileReader::Rewind() {
  if (fd_ < 0 || ::lseek(fd_, 0, SEEK_SET) != 0) return false;
  begin_ = end_ = 0;
  eof_ = false;
  return true;
}

void TextFileReader::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  buffer_.clear();
  buffer_.shrink_to_fit();
  begin_ = end_ = 0;
  eof_ = false;
}

bool WriteBinaryFile(const std::filesystem::path& path, std::string_view bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return ::close(fd) == 0;
}

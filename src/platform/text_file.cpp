#include "platform/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

TextFileWriter::~TextFileWriter() { Close(); }

bool TextFileWriter::Open(const std::filesystem::path& path, Mode mode) {
  Close();
  int flags = O_WRONLY | O_CLOEXEC;
  if (mode == kCreate) flags |= O_CREAT | O_TRUNC;
  if (mode == kCreateNew) flags |= O_CREAT | O_EXCL;
  if (mode == kAppendExisting) flags |= O_APPEND;
  int fd = ::open(path.c_str(), flags, 0644);
  if (fd < 0) return false;
  struct stat st {};
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return false;
  }
  file_ = fdopen(fd, mode == kAppendExisting ? "a" : "w");
  if (!file_) {
    ::close(fd);
    return false;
  }
  return true;
}

bool TextFileWriter::Write(std::string_view text) {
  if (!file_) return false;
  pending_.clear();
  pending_.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') pending_.push_back('\r');
    pending_.push_back(c);
  }
  return std::fwrite(pending_.data(), 1, pending_.size(), file_) == pending_.size();
}

bool TextFileWriter::Close() {
  if (!file_) return true;
  bool ok = std::fclose(file_) == 0;
  file_ = nullptr;
  return ok;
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
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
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

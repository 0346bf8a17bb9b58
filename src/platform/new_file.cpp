/*
 * Creates files under the first free numbered name, or replaces one file as a whole. The binary
 * writer and the replacer fill a temporary file in the destination folder, sync it, and only then
 * link or rename it, so the final name never shows half-written contents. The text variant claims
 * its name first and leaves the writer open for the caller to fill.
 */
#include "platform/new_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

// write may take only part of the bytes, so the rest is offered again. On false, some bytes may
// already be in the file.
bool WriteAllBytes(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Reads errno, so call it before anything else can change it.
std::string FileProblem(const std::string& what, const std::string& path) {
  return what + " " + path + " could not be written whole (" + std::strerror(errno) + ")";
}

// With stem "log" and ext ".txt", 1 gives "log.txt" and 2 gives "log-2.txt".
std::string NumberedFileName(const std::string& stem, const std::string& ext, int n) {
  return n <= 1 ? stem + ext : stem + "-" + std::to_string(n) + ext;
}

std::optional<std::string> CreateNewTextFile(TextFileWriter& writer,
                                             const std::filesystem::path& dir,
                                             const std::string& stem, const std::string& ext) {
  for (int n = 1; n <= kMaxFileNumber; ++n) {
    const std::string name = NumberedFileName(stem, ext, n);
    if (writer.Open(dir / name, TextFileWriter::kCreateNew)) return name;
    // Only a taken name justifies trying the next number; this relies on Open leaving errno set.
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

std::optional<std::string> WriteNewBinaryFile(const std::filesystem::path& dir,
                                              const std::string& stem, const std::string& ext,
                                              std::string_view bytes) {
  // A temporary name of this process's own; open with the mode a new file gets (umask applies).
  static std::atomic<unsigned> counter{0};
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = (dir / ("." + stem + ext + "." + std::to_string(::getpid()) + "." +
                   std::to_string(counter++) + ".tmp"))
               .string();
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    // A leftover temporary file may hold the name; the next counter value gives another.
    if (fd < 0 && errno != EEXIST) return std::nullopt;
  }
  if (fd < 0) return std::nullopt;
  const bool written = WriteAllBytes(fd, bytes) && ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  std::optional<std::string> chosen;
  if (written && closed) {
    for (int n = 1; n <= kMaxFileNumber; ++n) {
      const std::string name = NumberedFileName(stem, ext, n);
      // link never replaces an existing name: the name is claimed exactly when it succeeds.
      if (::link(temp.c_str(), (dir / name).c_str()) == 0) {
        chosen = name;
        break;
      }
      if (errno != EEXIST) break;
    }
  }
  ::unlink(temp.c_str());
  // The linked name keeps the contents after the temporary name is gone; without a link the result
  // is empty.
  return chosen;
}

bool ReplaceFileWhole(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::path temp = path;
  temp += ".XXXXXX";
  std::string name = temp.string();
  // mkstemp creates the file exclusively with mode 0600 whatever the umask.
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return false;
  const bool written = ::fchmod(fd, 0600) == 0 && WriteAllBytes(fd, bytes) && ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  // rename swaps the file in one step, and on failure path keeps its old contents.
  if (written && closed && ::rename(name.c_str(), path.c_str()) == 0) return true;
  // Saved because unlink may overwrite the errno the caller needs.
  const int error = errno;
  ::unlink(name.c_str());
  errno = error;
  return false;
}

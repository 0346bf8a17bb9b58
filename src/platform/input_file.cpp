/*
 * Opens input files and checks the type on the open descriptor, so the file checked is the one the
 * caller reads. InputFileProblem opens a file only to test it, and tells the refusals apart by the
 * errno that OpenRegularFile leaves.
 */
#include "platform/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

int OpenRegularFile(const std::filesystem::path& path) {
  // O_NONBLOCK: opening a FIFO for reading would wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    // Set aside because close may overwrite errno.
    const int error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    errno = error;
    return -1;
  }
  // Regular files never block; reads go on as usual.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

namespace {

std::string SizeText(std::uintmax_t bytes) {
  // Whole multiples of 1048576 are shown in MiB: 67108864 gives "64 MiB", 1000 gives "1000 bytes".
  if (bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace

std::string InputFileProblem(const std::filesystem::path& path, std::uintmax_t limit) {
  const int fd = OpenRegularFile(path);
  if (fd < 0) {
    if (errno == EISDIR) return "is a folder";
    if (errno == EINVAL) return "is not a regular file (a FIFO, a device or a socket)";
    return std::string("cannot be read (") + std::strerror(errno) + ")";
  }
  struct stat st {};
  const bool sized = ::fstat(fd, &st) == 0;
  ::close(fd);
  if (!sized) return "cannot be read";
  // A file of exactly limit bytes is accepted.
  if (static_cast<std::uintmax_t>(st.st_size) > limit) return "is larger than " + SizeText(limit);
  return {};
}

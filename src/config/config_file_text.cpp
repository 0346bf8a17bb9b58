// Reading a configuration file whole and walking its lines; see config_file_text.h.
#include "config/config_file_text.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>

#include "platform/input_file.h"
#include "platform/parallel_tasks.h"

namespace {
// Closes the descriptor however the read ends.
struct FdCloser {
  int fd;
  ~FdCloser() { ::close(fd); }
};
// A file this large is read on every usable core: the pages that take it are made and the
// file's bytes copied in on each core at once, not on one.
constexpr std::size_t kLargeFile = std::size_t{16} << 20;
constexpr std::size_t kReadPiece = std::size_t{8} << 20;

// Makes text size bytes long, its pages made on every core first (the zero fill that follows
// then finds them there). Asking the system for the pages is only advice: where it is not
// taken, the fill makes them.
void MakeRoomOnEveryCore(std::string& text, std::size_t size) {
  text.reserve(size);
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto begin = reinterpret_cast<std::uintptr_t>(text.data());
  const std::uintptr_t from = (begin + page - 1) & ~(page - 1);
  const std::uintptr_t to = (begin + text.capacity()) & ~(page - 1);
  if (to > from) {
    const std::size_t span = to - from;
    const int pieces = static_cast<int>((span + kReadPiece - 1) / kReadPiece);
    RunParallel(pieces, UsableCores(), [&](int i) {
      const std::uintptr_t at = from + static_cast<std::size_t>(i) * kReadPiece;
      const std::size_t length = std::min(kReadPiece, to - at);
      ::madvise(reinterpret_cast<void*>(at), length, MADV_POPULATE_WRITE);
    });
  }
  text.resize(size);
}

// Reads the first size bytes of fd into text on every core; false when the file gave fewer
// (it shrank, or a read failed), and then the caller reads it from its start as it stands.
bool ReadStartOnEveryCore(int fd, std::string& text, std::size_t size) {
  const int pieces = static_cast<int>((size + kReadPiece - 1) / kReadPiece);
  std::atomic<bool> whole{true};
  RunParallel(pieces, UsableCores(), [&](int i) {
    std::size_t at = static_cast<std::size_t>(i) * kReadPiece;
    const std::size_t end = std::min(size, at + kReadPiece);
    while (at < end && whole) {
      const ssize_t n = ::pread(fd, text.data() + at, end - at, static_cast<off_t>(at));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        whole = false;
        return;
      }
      at += static_cast<std::size_t>(n);
    }
  });
  return whole;
}

}  // namespace

ConfigFileRead ReadConfigFileText(const std::filesystem::path& path, std::string& text,
                                  std::size_t limit) {
  text.clear();
  // A FIFO would hang the open or the read and a device never ends: only regular files.
  int fd = OpenRegularFile(path);
  if (fd < 0) return ConfigFileRead::kCannotOpen;
  FdCloser closer{fd};
  struct stat st {};
  if (fstat(fd, &st) != 0) return ConfigFileRead::kCannotOpen;
  if (st.st_size > 0 && static_cast<std::size_t>(st.st_size) > limit)
    return ConfigFileRead::kTooLarge;
  // Files under /proc report size 0; the loop below grows the text as needed, up to one byte
  // past the limit, which is enough to tell that the file is too large.
  std::size_t used = 0;
  const std::size_t room =
      std::min(st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : 65536, limit + 1);
  if (room > kLargeFile) {
    // The size the file had a moment ago is read at once; what it grew by since, and its end,
    // are found by the loop below, which goes on where that read ended.
    const std::size_t start = room - 1;
    MakeRoomOnEveryCore(text, room);
    if (ReadStartOnEveryCore(fd, text, start) &&
        ::lseek(fd, static_cast<off_t>(start), SEEK_SET) == static_cast<off_t>(start))
      used = start;
    else if (::lseek(fd, 0, SEEK_SET) != 0)
      return ConfigFileRead::kCannotOpen;
  } else {
    text.resize(room);
  }
  for (;;) {
    if (used == text.size()) {
      if (used > limit) {
        std::string().swap(text);
        return ConfigFileRead::kTooLarge;
      }
      text.resize(std::min(text.size() * 2, limit + 1));
    }
    ssize_t n = ::read(fd, text.data() + used, text.size() - used);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      std::string().swap(text);
      return ConfigFileRead::kCannotOpen;
    }
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
  }
  if (used > limit) {
    std::string().swap(text);
    return ConfigFileRead::kTooLarge;
  }
  text.resize(used);
  return ConfigFileRead::kRead;
}

bool LineCursor::Next(std::string_view& line) {
  if (rest_.empty()) return false;
  std::size_t lf = rest_.find('\n');
  if (lf == std::string_view::npos) {
    line = rest_;
    rest_ = {};
    return true;
  }
  line = rest_.substr(0, lf > 0 && rest_[lf - 1] == '\r' ? lf - 1 : lf);
  rest_.remove_prefix(lf + 1);
  return true;
}

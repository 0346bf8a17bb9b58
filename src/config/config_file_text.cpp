// Reading a configuration file whole and walking its lines; see config_file_text.h.
#include "config/config_file_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/input_file.h"

namespace {
// Closes the descriptor however the read ends.
struct FdCloser {
  int fd;
  ~FdCloser() { ::close(fd); }
};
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
  text.resize(
      std::min(st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : 65536, limit + 1));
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

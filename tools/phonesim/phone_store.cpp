// The state folder of one simulated phone.
#include "phone_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "options.h"

namespace phonesim {

namespace {

// Block loads and stores and the session log all go through plain files in a folder named after
// the phone's address. Loading fills the caller's block from disk, or makes a seed block from the
// address and stores that before returning it. Blocks are replaced whole by a rename, while
// session lines are appended in place. Neither storing nor appending creates the folder, so
// Prepare has to succeed first; LoadBlock runs it itself only before seeding.
bool MakeDirs(const std::string& path) {
  std::string partial;
  std::size_t pos = 0;
  while (pos != std::string::npos) {
    // Searching from pos + 1 steps over a leading slash: "/a/b" gives "/a", then "/a/b" once find
    // returns npos.
    pos = path.find('/', pos + 1);
    partial = path.substr(0, pos);
    if (partial.empty()) continue;
    if (mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  struct stat st {};
  // EEXIST is also what mkdir reports for a plain file, so the final path is checked to be a
  // directory.
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool WriteAll(int fd, const void* data, std::size_t size) {
  const auto* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool WriteFileAtomically(const std::string& path, const void* data, std::size_t size) {
  const std::string temp = path + ".tmp" + std::to_string(getpid());
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool written = WriteAll(fd, data, size);
  // close runs first, so the descriptor is released even after a failed write, and the rename
  // happens only when both succeeded.
  if (close(fd) != 0 || !written || rename(temp.c_str(), path.c_str()) != 0) {
    unlink(temp.c_str());
    return false;
  }
  return true;
}

PhoneStore::PhoneStore(std::string stateDir, std::uint32_t address)
    : stateDir_(std::move(stateDir)),
      addressText_(phonesim::AddressText(address)),
      address_(address) {}

bool PhoneStore::Prepare() { return MakeDirs(PhoneDir(stateDir_, addressText_)); }

bool PhoneStore::LoadBlock(Block& block) {
  const std::string path = BlockPath(stateDir_, addressText_);
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    struct stat st {};
    // A file of the wrong length is never read, and goes straight to reseeding.
    bool whole = fstat(fd, &st) == 0 && st.st_size == static_cast<off_t>(block.size());
    std::size_t got = 0;
    while (whole && got < block.size()) {
      const ssize_t n = read(fd, block.data() + got, block.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) whole = false;
      if (n > 0) got += static_cast<std::size_t>(n);
    }
    close(fd);
    if (whole) return true;
    std::fprintf(stderr, "phonesim: %s is not %zu bytes long; the phone starts afresh\n",
                 path.c_str(), block.size());
  } else if (errno != ENOENT) {
    // Errors other than a missing file, such as denied permission, must not lead to overwriting a
    // block that may exist.
    std::fprintf(stderr, "phonesim: cannot read %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
  }
  block = MakeSeedBlock(address_);
  if (!Prepare() || !StoreBlock(block)) {
    std::fprintf(stderr, "phonesim: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
  }
  return true;
}

bool PhoneStore::StoreBlock(const Block& block) {
  return WriteFileAtomically(BlockPath(stateDir_, addressText_), block.data(), block.size());
}

bool PhoneStore::AppendSession(const SessionRecord& record) {
  const std::string line = FormatSessionRecord(record) + "\n";
  const std::string path = SessionsLogPath(stateDir_, addressText_);
  // O_APPEND keeps the records of earlier runs.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) {
    std::fprintf(stderr, "phonesim: cannot append to %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
  }
  // One write of the whole line, so a reader never sees half a record.
  const bool ok = WriteAll(fd, line.data(), line.size());
  close(fd);
  return ok;
}

}  // namespace phonesim

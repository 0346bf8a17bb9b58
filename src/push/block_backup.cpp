// The backup folder: created on first use, files created exclusively in the folder as it was
// made, with mode 0600, the index appended one whole line at a time under the run's lock.
#include "push/block_backup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/new_file.h"
#include "platform/sha256.h"
#include "platform/time_format.h"
#include "push/config_block.h"

namespace {

std::string_view AsBytes(const std::uint8_t* block) {
  return {reinterpret_cast<const char*>(block), kConfigBlockSize};
}

std::string Why() { return std::strerror(errno); }

// A new file of mode 0600 in the folder dirFd, never through a link; its descriptor, or -1
// (errno set).
int CreatePrivateFile(int dirFd, const std::string& name, int flags) {
  const int fd = ::openat(dirFd, name.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | flags, 0600);
  // The mode is the owner's alone, whatever the umask took away.
  if (fd >= 0 && ::fchmod(fd, 0600) != 0) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

// At most limit bytes of a regular file; a FIFO or a device is never opened for reading.
bool ReadSmallFile(const std::filesystem::path& path, std::size_t limit, std::string& bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  bytes.clear();
  char buffer[4096];
  while (ok && bytes.size() <= limit) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return ok;
}

}  // namespace

std::string BlockSha256(const std::uint8_t* block) { return Sha256Hex(AsBytes(block)); }

BlockBackup::BlockBackup(std::filesystem::path parent, std::string stamp, BackupKey key)
    : parent_(std::move(parent)), stamp_(std::move(stamp)), key_(key) {}

BlockBackup::~BlockBackup() {
  if (indexFd_ >= 0) ::close(indexFd_);
  if (folderFd_ >= 0) ::close(folderFd_);
}

std::string BlockBackup::Folder() const {
  std::lock_guard lock(mutex_);
  return folder_.string();
}

std::string BlockBackup::Problem() const {
  std::lock_guard lock(mutex_);
  return problem_;
}

bool BlockBackup::MakeFolder(std::string& reason) {
  if (!folder_.empty()) return true;
  for (int n = 1; n <= kMaxFileNumber; ++n) {
    const std::filesystem::path folder = parent_ / NumberedFileName("Backup" + stamp_, "", n);
    if (::mkdir(folder.c_str(), 0700) != 0) {
      if (errno == EEXIST) continue;
      break;
    }
    // The folder just made, held open: a name swapped for a link later leads nowhere.
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirFd < 0) break;
    const int indexFd =
        ::fchmod(dirFd, 0700) == 0 ? CreatePrivateFile(dirFd, kBackupIndexName, O_APPEND) : -1;
    if (indexFd < 0 || !WriteAllBytes(indexFd, BackupIndexHeader(key_))) {
      reason = "the backup index could not be written in " + folder.string() + " (" + Why() + ")";
      if (indexFd >= 0) ::close(indexFd);
      ::close(dirFd);
      return false;
    }
    folderFd_ = dirFd;
    indexFd_ = indexFd;
    folder_ = folder;
    return true;
  }
  reason = "the backup folder could not be created in " + parent_.string() + " (" + Why() + ")";
  return false;
}

bool BlockBackup::AppendIndexLine(const std::string& line, bool sync, std::string& reason) {
  if (WriteAllBytes(indexFd_, line) && (!sync || ::fsync(indexFd_) == 0)) return true;
  reason = "the backup index " + (folder_ / kBackupIndexName).string() + " could not be written (" +
           Why() + ")";
  return false;
}

bool BlockBackup::Keep(const std::uint8_t* asRead, const std::uint8_t* toWrite, int key,
                       const std::string& mac, const std::string& address, KeptBlock& kept,
                       std::string& reason) {
  kept = {};
  if (key <= 0) {
    reason = "the row's line in the configuration file is not known";
    return false;
  }
  BackupEntry& e = kept.entry;
  e.key = key;
  e.file = BackupFileName(key, key_);
  e.mac = mac;
  e.address = address;
  e.time = FormatLocalTime(kReportTimeFormat);
  e.sha256Read = BlockSha256(asRead);
  e.sha256Written = BlockSha256(toWrite);
  e.state = kBackupSending;
  std::lock_guard lock(mutex_);
  if (!MakeFolder(reason)) return false;
  const std::string& name = e.file;
  const int fd = CreatePrivateFile(folderFd_, name, 0);
  // The block, its line and the folder's entry for it are on disk before the phone is touched:
  // a machine that fails during the write still finds the way back.
  bool stored = fd >= 0 && WriteAllBytes(fd, AsBytes(asRead)) && ::fsync(fd) == 0;
  if (fd >= 0 && ::close(fd) != 0) stored = false;
  if (!stored) {
    reason = "its block could not be kept in " + (folder_ / name).string() + " (" + Why() + ")";
    if (fd >= 0 || errno != EEXIST) ::unlinkat(folderFd_, name.c_str(), 0);
    return false;
  }
  if (!AppendIndexLine(BackupIndexLine(e), true, reason)) return false;
  if (::fsync(folderFd_) != 0) {
    reason = "the backup folder " + folder_.string() + " could not be flushed (" + Why() + ")";
    return false;
  }
  kept.kept = true;
  return true;
}

bool BlockBackup::Finish(const KeptBlock& kept, const char* state) {
  if (!kept.kept) return true;
  BackupEntry e = kept.entry;
  e.state = state;
  std::lock_guard lock(mutex_);
  // Not flushed: a lost outcome line leaves "sending", and a restore goes by what the phone
  // holds, which the digests of that line already tell.
  std::string reason;
  if (AppendIndexLine(BackupIndexLine(e), false, reason)) return true;
  if (problem_.empty()) problem_ = reason;
  return false;
}

std::optional<BackupIndex> LoadBackupFolder(const std::filesystem::path& folder,
                                            std::string& reason) {
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) {
    reason = folder.string() + " is not a folder";
    return std::nullopt;
  }
  // A fleet's index is a few hundred short lines; anything far larger is not one.
  constexpr std::size_t kIndexLimit = 16u << 20;
  std::string text;
  if (!ReadSmallFile(folder / kBackupIndexName, kIndexLimit, text)) {
    reason = folder.string() + " is not a backup folder (it holds no " + kBackupIndexName + ")";
    return std::nullopt;
  }
  std::optional<BackupIndex> index;
  std::string why;
  if (text.size() <= kIndexLimit) index = ParseBackupIndex(text, &why);
  if (!index && !why.empty()) {
    reason = folder.string() + " " + why;
  } else if (!index) {
    reason = folder.string() + " is not a backup folder (its " + kBackupIndexName +
             " is not a backup index)";
  }
  return index;
}

bool LoadStoredBlock(const std::filesystem::path& folder, const BackupEntry& entry,
                     std::vector<std::uint8_t>& block, std::string& reason) {
  const std::string& name = entry.file;
  std::string bytes;
  if (!ReadSmallFile(folder / name, kConfigBlockSize, bytes)) {
    reason = "the backup file " + name + " is missing or cannot be read";
    return false;
  }
  if (bytes.size() != kConfigBlockSize) {
    reason = "the backup file " + name + " is not 8192 bytes long";
    return false;
  }
  if (Sha256Hex(bytes) != entry.sha256Read) {
    reason = "the backup file " + name + " does not match its SHA-256 in the index";
    return false;
  }
  block.assign(bytes.begin(), bytes.end());
  return true;
}

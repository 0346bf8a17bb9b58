// The backup folder: created on first use, files created exclusively with mode 0600, the index
// appended one whole line at a time under the run's lock.
#include "push/block_backup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/new_file.h"
#include "platform/sha256.h"
#include "platform/time_format.h"
#include "push/block_diff.h"
#include "push/config_block.h"

namespace {

// Writes a file of mode 0600; false (errno set) when it cannot be written (or, with O_EXCL,
// exists). The bytes are in the system's hands before the phone is written, which outlives a
// kill of this program; no fsync: it would cost a push a quarter of its time, for the rare
// case of the machine itself failing within seconds of a push.
bool WritePrivateFile(const std::filesystem::path& path, std::string_view bytes, int flags) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0600);
  if (fd < 0) return false;
  // The mode is the owner's alone, whatever the umask took away.
  const bool written = ::fchmod(fd, 0600) == 0 && WriteAllBytes(fd, bytes);
  return ::close(fd) == 0 && written;
}

std::string_view AsBytes(const std::uint8_t* block) {
  return {reinterpret_cast<const char*>(block), kConfigBlockSize};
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

BlockBackup::BlockBackup(std::filesystem::path parent, std::string stamp)
    : m_parent(std::move(parent)), m_stamp(std::move(stamp)) {}

std::string BlockBackup::Folder() const {
  std::lock_guard lock(m_mutex);
  return m_folder.string();
}

bool BlockBackup::MakeFolder(std::string& reason) {
  if (!m_folder.empty()) return true;
  for (int n = 1; n <= kMaxFileNumber; ++n) {
    const std::filesystem::path folder = m_parent / NumberedFileName("Backup" + m_stamp, "", n);
    if (::mkdir(folder.c_str(), 0700) == 0) {
      if (::chmod(folder.c_str(), 0700) != 0 ||
          !WritePrivateFile(folder / kBackupIndexName, BackupIndexHeader(), O_EXCL))
        break;
      m_folder = folder;
      return true;
    }
    if (errno != EEXIST) break;
  }
  reason = "the backup folder could not be created in " + m_parent.string() + " (" +
           std::strerror(errno) + ")";
  return false;
}

bool BlockBackup::Keep(const std::uint8_t* block, const std::string& address, KeptBlock& kept,
                       std::string& reason) {
  kept = {};
  kept.entry.mac = BlockMacText(block);
  kept.entry.address = address;
  kept.entry.time = FormatLocalTime(kReportTimeFormat);
  kept.entry.sha256 = Sha256Hex(AsBytes(block));
  std::lock_guard lock(m_mutex);
  if (!MakeFolder(reason)) return false;
  // Two rows that reach one phone: the first read is the block from before the run.
  if (m_macs.count(kept.entry.mac) != 0) return true;
  const std::filesystem::path file = m_folder / BackupFileName(kept.entry.mac);
  if (!WritePrivateFile(file, AsBytes(block), O_EXCL)) {
    reason = "its block could not be kept in " + file.string() + " (" + std::strerror(errno) + ")";
    ::unlink(file.c_str());
    return false;
  }
  m_macs.insert(kept.entry.mac);
  kept.ownsFile = true;
  return true;
}

void BlockBackup::Written(const KeptBlock& kept) {
  if (!kept.ownsFile) return;
  std::lock_guard lock(m_mutex);
  WritePrivateFile(m_folder / kBackupIndexName, BackupIndexLine(kept.entry), O_APPEND);
}

void BlockBackup::NotWritten(const KeptBlock& kept) {
  if (!kept.ownsFile) return;
  std::lock_guard lock(m_mutex);
  ::unlink((m_folder / BackupFileName(kept.entry.mac)).c_str());
  m_macs.erase(kept.entry.mac);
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
  if (text.size() <= kIndexLimit) index = ParseBackupIndex(text);
  if (!index) {
    reason = folder.string() + " is not a backup folder (its " + kBackupIndexName +
             " is not a backup index)";
  }
  return index;
}

bool LoadStoredBlock(const std::filesystem::path& folder, const BackupEntry& entry,
                     std::vector<std::uint8_t>& block, std::string& reason) {
  const std::string name = BackupFileName(entry.mac);
  std::string bytes;
  if (!ReadSmallFile(folder / name, kConfigBlockSize, bytes)) {
    reason = "the backup file " + name + " is missing or cannot be read";
    return false;
  }
  if (bytes.size() != kConfigBlockSize) {
    reason = "the backup file " + name + " is not 8192 bytes long";
    return false;
  }
  if (Sha256Hex(bytes) != entry.sha256) {
    reason = "the backup file " + name + " does not match its SHA-256 in the index";
    return false;
  }
  block.assign(bytes.begin(), bytes.end());
  if (BlockMacText(block.data()) != entry.mac) {
    reason = "the backup file " + name + " holds the block of " + BlockMacText(block.data()) +
             ", not of " + entry.mac;
    return false;
  }
  return true;
}

// A backup folder "Backup<yy-mm-dd-HH-MM-SS>/" beside the update log: the block of every row a
// run was about to write, as read before patching, one file per row, and the index. The blocks
// hold the digest password: the folder is 0700 and every file 0600. BlockBackup is what a run
// writes (any of its threads); LoadBackupFolder and LoadStoredBlock are what a restore reads.
#pragma once
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "push/backup_index.h"

// What Keep kept of one row's block, for Finish after the write.
struct KeptBlock {
  BackupEntry entry;
  bool kept = false;
};

class BlockBackup {
 public:
  // The folder is made in parent when the first block is kept, named after stamp (the run's
  // start, "%y-%m-%d-%H-%M-%S"), with "-2", ... when that name is taken. key: what the rows'
  // keys count (a restore of a folder of the format before keeps its own blocks that way too).
  BlockBackup(std::filesystem::path parent, std::string stamp, BackupKey key = BackupKey::kLine);
  ~BlockBackup();
  BlockBackup(const BlockBackup&) = delete;
  BlockBackup& operator=(const BlockBackup&) = delete;

  // Before the write link opens: stores asRead (8192 bytes, as read from the phone) in the
  // row's file and its "sending" line with the digests of asRead and toWrite in the index, and
  // has the file, the index and the folder on disk. key is the row's configuration-file line
  // (see the constructor); mac is the row's MAC item. False, with the reason, when it could not
  // be kept whole; the phone must then not be written.
  bool Keep(const std::uint8_t* asRead, const std::uint8_t* toWrite, int key,
            const std::string& mac, const std::string& address, KeptBlock& kept,
            std::string& reason);
  // After the write: the row's outcome line (kBackupWritten, kBackupCommitUnacknowledged,
  // kBackupNotWritten). The kept file stays whatever the outcome: a phone that was sent a block
  // may hold it. False, with the reason also in Problem(), when the line could not be written.
  bool Finish(const KeptBlock& kept, const char* state);

  // The folder's full path; empty while no block has been kept.
  std::string Folder() const;
  // Why a line of the index could not be written; empty while every line was.
  std::string Problem() const;

 private:
  bool MakeFolder(std::string& reason);
  bool AppendIndexLine(const std::string& line, bool sync, std::string& reason);

  mutable std::mutex mutex_;
  std::filesystem::path parent_;
  std::string stamp_;
  BackupKey key_;
  std::filesystem::path folder_;
  int folderFd_ = -1;  // the folder as made: files go into it, never into a name's new target
  int indexFd_ = -1;   // the index as created, appended through this descriptor only
  std::string problem_;
};

// A backup folder as a restore reads it: its index entries and refused lines. Nothing, with the
// reason, when the path is not a backup folder (no folder, no index, not an index).
std::optional<BackupIndex> LoadBackupFolder(const std::filesystem::path& folder,
                                            std::string& reason);

// The stored block of one entry, checked: the file is there, is 8192 bytes and matches the
// SHA-256 read of the index. False with the reason otherwise.
bool LoadStoredBlock(const std::filesystem::path& folder, const BackupEntry& entry,
                     std::vector<std::uint8_t>& block, std::string& reason);

// The lower-case SHA-256 of an 8192-byte block.
std::string BlockSha256(const std::uint8_t* block);

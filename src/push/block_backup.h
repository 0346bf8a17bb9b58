// A backup folder "Backup<yy-mm-dd-HH-MM-SS>/" beside the update log: the block of every phone
// a setting run wrote, as it was read before patching, one file per phone named by its MAC
// address, and the index. The blocks hold the digest password: the folder is 0700 and every
// file 0600. BlockBackup is what a run writes (any of its threads); LoadBackupFolder and
// LoadStoredBlock are what a restore reads.
#pragma once
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "push/backup_index.h"

// What Keep kept of one phone's block, for Written or NotWritten after the write.
struct KeptBlock {
  BackupEntry entry;
  bool ownsFile = false;  // false: an earlier phone of the run already kept this MAC's block
};

class BlockBackup {
 public:
  // The folder is made in parent when the first block is kept, named after stamp (the run's
  // start, "%y-%m-%d-%H-%M-%S"), with "-2", ... when that name is taken.
  BlockBackup(std::filesystem::path parent, std::string stamp);

  // Before the write: stores the 8192-byte block as read from the phone at address. False,
  // with the reason, when it could not be stored; the phone must then not be written.
  bool Keep(const std::uint8_t* block, const std::string& address, KeptBlock& kept,
            std::string& reason);
  // After the write and commit succeeded: the block goes into the index.
  void Written(const KeptBlock& kept);
  // The write failed: the phone kept its block, so the kept file goes again.
  void NotWritten(const KeptBlock& kept);

  // The folder's full path; empty while no block has been kept.
  std::string Folder() const;

 private:
  bool MakeFolder(std::string& reason);

  mutable std::mutex m_mutex;
  std::filesystem::path m_parent;
  std::string m_stamp;
  std::filesystem::path m_folder;
  std::set<std::string> m_macs;  // the MACs whose files this run made
};

// A backup folder as a restore reads it: its index entries and refused lines. Nothing, with the
// reason, when the path is not a backup folder (no folder, no index, not an index).
std::optional<BackupIndex> LoadBackupFolder(const std::filesystem::path& folder,
                                            std::string& reason);

// The stored block of one entry, checked: the file is there, is 8192 bytes, matches the
// SHA-256 of the index and holds the entry's MAC address. False with the reason otherwise.
bool LoadStoredBlock(const std::filesystem::path& folder, const BackupEntry& entry,
                     std::vector<std::uint8_t>& block, std::string& reason);

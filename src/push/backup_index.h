// The index of a backup folder: which phone's block each file holds, where the phone was
// reached, when the block was read and the SHA-256 of its bytes. One line per phone under two
// fixed header lines; the file of a phone is named after its MAC address, never by the index,
// so no index can point a restore at another file. Pure functions; any thread.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr const char* kBackupIndexName = "index.txt";
inline constexpr const char* kBackupIndexTitle = "Telvira configuration backup 1";
inline constexpr const char* kBackupIndexHeading = "MAC address,IP address,Time,SHA-256";

struct BackupEntry {
  std::string mac;      // "00:1A:6C:01:01:65", as the block holds it in bytes 0-5
  std::string address;  // the IP address the block was read from
  std::string time;     // when it was read, "%y.%m.%d %H:%M:%S"
  std::string sha256;   // 64 lower-case hexadecimal digits
  int line = 0;         // the entry's line in the index (the title is line 1)
};

// The index's first lines, each ending "\n".
std::string BackupIndexHeader();
// One entry's line, ending "\n".
std::string BackupIndexLine(const BackupEntry& entry);
// The file that holds the block of this MAC: "00-1A-6C-01-01-65.bin".
std::string BackupFileName(const std::string& mac);

// A line of the index that names no phone that could be restored, and why.
struct RefusedEntry {
  int line = 0;
  std::string mac;  // as far as the line gives one (may be empty)
  std::string address;
  std::string reason;
};

struct BackupIndex {
  std::vector<BackupEntry> entries;  // in the order of the index
  std::vector<RefusedEntry> refused;
};

// Reads an index's text (LF or CR LF). Nothing when the text does not begin with the title and
// the heading: then it is no backup's index.
std::optional<BackupIndex> ParseBackupIndex(std::string_view text);

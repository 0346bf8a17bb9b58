// The index of a backup folder: for each row of the run that reached the write, the row's own
// key (its configuration-file line, its MAC address item, the address it was reached at), when
// its block was read, the SHA-256 of the block read and of the block written, and what became
// of the write. The file of a row's block is named after the row's line (the administrator
// finds that line in the spreadsheet), never after bytes of the block, so two phones whose
// blocks look alike never share a file, and no index can point a restore at another file.
// Lines are appended: a row's first line ("sending") is on disk before its write link opens, a
// second line gives the outcome; the last line of a row counts. Folders of the format before
// (keyed by the phone-table row) are read as they were written. Pure functions; any thread.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr const char* kBackupIndexName = "index.txt";
inline constexpr const char* kBackupIndexTitle = "Telvira configuration backup 3";
inline constexpr const char* kBackupIndexHeading =
    "Line,MAC address,IP address,Time,SHA-256 read,SHA-256 written,State";
// The format before: each file named by the row's place in the phone table ("row-N.bin").
inline constexpr const char* kBackupIndexTitleV2 = "Telvira configuration backup 2";
inline constexpr const char* kBackupIndexHeadingV2 =
    "Row,MAC address,IP address,Time,SHA-256 read,SHA-256 written,State";
// The title of the first format, keyed by the block's first bytes: not restored any more.
inline constexpr const char* kBackupIndexTitleV1 = "Telvira configuration backup 1";

// What the first field of an index line and a block's file name count.
enum class BackupKey {
  kLine,  // the row's line in the configuration file ("line-N.bin")
  kRow,   // the row's place in the phone table, from 1 ("row-N.bin"; the format before)
};

// What became of a row's write.
inline constexpr const char* kBackupSending = "sending";  // on disk before the write link opens
inline constexpr const char* kBackupWritten = "written";  // written and committed
// Every chunk and the commit were sent, the commit was not acknowledged: the phone may well hold
// the new block.
inline constexpr const char* kBackupCommitUnacknowledged = "commit unacknowledged";
inline constexpr const char* kBackupNotWritten = "not written";  // the write stopped short

struct BackupEntry {
  int key = 0;                // the row's configuration-file line (or table row: BackupKey)
  std::string mac;            // the row's MAC address item (may name no real phone)
  std::string address;        // the IP address the block was read from and written to
  std::string time;           // when it was read, "%y.%m.%d %H:%M:%S"
  std::string sha256Read;     // 64 lower-case hexadecimal digits: the block kept in the file
  std::string sha256Written;  // the block the run sent
  std::string state;          // one of the states above
  int line = 0;               // the row's first line in the index (the title is line 1)
  std::string file;           // the file of its block in the folder ("line-12.bin")
};

// The index's first lines, each ending "\n".
std::string BackupIndexHeader(BackupKey key = BackupKey::kLine);
// One line of the entry as it stands, ending "\n". A MAC item's comma or control character is
// written as "?", so no item can add a field or a line.
std::string BackupIndexLine(const BackupEntry& entry);
// The file that holds the block of a row: "line-12.bin" ("row-12.bin" by table row).
std::string BackupFileName(int key, BackupKey kind = BackupKey::kLine);

// A line of the index that names no phone that could be restored, and why.
struct RefusedEntry {
  int line = 0;
  std::string mac;  // as far as the line gives one (may be empty)
  std::string address;
  std::string reason;
};

struct BackupIndex {
  BackupKey key = BackupKey::kLine;
  std::vector<BackupEntry> entries;  // in the order of their first lines
  std::vector<RefusedEntry> refused;
};

// Reads an index's text (LF or CR LF). Nothing when the text does not begin with the title and
// the heading, with why: then it is no backup's index, or one of the first format.
std::optional<BackupIndex> ParseBackupIndex(std::string_view text, std::string* why = nullptr);

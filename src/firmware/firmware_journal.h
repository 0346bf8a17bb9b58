// The phones a firmware run has finished, kept in a file of their own beside the update log
// until the run's report (which lists every phone) is in the log: a run that is killed before
// its report leaves the journal, so no phone it finished is lost, and the log still lists each
// phone once. The journal is created exclusively (0600) and locked for the run's life; entries
// are appended whole through its descriptor. Any thread; appends from several threads are one
// write each.
#pragma once
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// How a journal's name ends: "<log file name>.<pid>-<n>.firmware-journal".
inline constexpr const char* kFirmwareJournalSuffix = ".firmware-journal";

class FirmwareJournal {
 public:
  FirmwareJournal() = default;
  ~FirmwareJournal();  // closes the journal and leaves it on disk
  FirmwareJournal(const FirmwareJournal&) = delete;
  FirmwareJournal& operator=(const FirmwareJournal&) = delete;

  // Creates a new journal beside the log at logPath. False (errno set) when none could be made.
  bool Create(const std::filesystem::path& logPath);
  bool IsOpen() const { return fd_ >= 0; }
  const std::filesystem::path& Path() const { return path_; }
  // Appends text, its "\n" written as "\r\n" as in the log, whole or not at all.
  bool Append(std::string_view text);
  // Removes the journal (once the report holds its phones) and closes it.
  void Remove();

 private:
  std::mutex mutex_;
  int fd_ = -1;
  std::filesystem::path path_;
};

// The journals in the folder of the log at logPath that no live run holds: each one a killed
// run left (a run of the command line starts a log of its own, beside the killed run's).
std::vector<std::filesystem::path> LeftFirmwareJournals(const std::filesystem::path& logPath);

// What the log and the user are told of a journal a killed run left.
std::string LeftJournalNote(const std::filesystem::path& journal);

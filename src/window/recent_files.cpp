/*
 * Each change reads the whole list from the profile, edits it in memory and writes every slot
 * back, so nothing is cached between calls. Paths are compared as exact text, so two spellings of
 * one file count as two entries.
 */
#include "window/recent_files.h"

#include <algorithm>

#include "platform/registry.h"

namespace {
constexpr const char* kSection = "RecentFiles";

std::string ValueName(int index) { return "File" + std::to_string(index + 1); }

// Slots beyond the list's end are overwritten with empty text. Otherwise, after the third of three
// paths was forgotten, File3 would still hold it and the next read would bring it back.
void WriteRecentFiles(const std::vector<std::string>& files) {
  for (int i = 0; i < kRecentFileCount; ++i)
    Profile::WriteString(
        kSection, ValueName(i),
        i < static_cast<int>(files.size()) ? files[static_cast<std::size_t>(i)] : std::string());
}
}  // namespace

std::vector<std::string> ReadRecentFiles() {
  std::vector<std::string> files;
  for (int i = 0; i < kRecentFileCount; ++i) {
    std::string path = Profile::GetString(kSection, ValueName(i), "");
    if (!path.empty() && std::find(files.begin(), files.end(), path) == files.end())
      files.push_back(std::move(path));
  }
  return files;
}

std::vector<std::string> RememberRecentFile(const std::string& path) {
  std::vector<std::string> files = ReadRecentFiles();
  // Removing the path before inserting it keeps a reopened file from pushing out the oldest entry
  // of a full list.
  files.erase(std::remove(files.begin(), files.end(), path), files.end());
  files.insert(files.begin(), path);
  if (files.size() > static_cast<std::size_t>(kRecentFileCount))
    files.resize(static_cast<std::size_t>(kRecentFileCount));
  WriteRecentFiles(files);
  return files;
}

std::vector<std::string> ForgetRecentFile(const std::string& path) {
  std::vector<std::string> files = ReadRecentFiles();
  files.erase(std::remove(files.begin(), files.end(), path), files.end());
  WriteRecentFiles(files);
  return files;
}

// The configuration files opened last, newest first, as File > Open Recent lists them. They are
// kept in the per-user profile, section "RecentFiles", values "File1" to "File5".
#pragma once
#include <string>
#include <vector>

inline constexpr int kRecentFileCount = 5;

// The list as the profile holds it; empty values and repeats are left out.
std::vector<std::string> ReadRecentFiles();
// Puts path first (moving it up when it is already there), keeps the newest five and writes
// the list back. Returns the new list.
std::vector<std::string> RememberRecentFile(const std::string& path);
// Drops a path that could not be opened any more. Returns the new list.
std::vector<std::string> ForgetRecentFile(const std::string& path);

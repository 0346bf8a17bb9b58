// A folder of the fuzzer process's own for the files a reader needs on disk (the input, the
// update log, the per-user settings), made on first use and removed when the process ends.
#pragma once
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

inline const std::filesystem::path& ScratchFolder() {
  // Never destroyed, so that the removal at exit still has it.
  static const std::filesystem::path* folder = [] {
    // /dev/shm keeps the millions of small writes off the disk.
    std::error_code error;
    const char* base = std::filesystem::is_directory("/dev/shm", error) ? "/dev/shm" : "/tmp";
    std::string pattern = std::string(base) + "/telvira-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data())) {
      std::perror("mkdtemp");
      std::abort();
    }
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(ScratchFolder(), ignored);
    });
    return new std::filesystem::path(pattern);
  }();
  return *folder;
}

// The per-user settings tree goes into the scratch folder too, never into the user's own.
inline void UseScratchSettings() {
  setenv("TELVIRA_HKCU", (ScratchFolder() / "hive").c_str(), 1);
  setenv("TZ", "UTC0", 1);
}

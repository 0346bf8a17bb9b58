// The start of a benchmark that measures against lab phones: inside the lab (with-lab has set
// TELVIRA_LAB_STATE) it runs the measurement; outside, as root, it runs itself again inside a
// fresh lab of the given phones; without root it says it was skipped. The benchmark's CMake
// target defines TELVIRA_WITH_LAB and TELVIRA_PHONESIM.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

inline int RunInLabPhones(const char* name, const std::string& phones, int (*measure)()) {
  if (std::getenv("TELVIRA_LAB_STATE") != nullptr) return measure();
  if (geteuid() != 0) {
    std::printf("%s: needs root for the network lab; skipped\n", name);
    return 0;
  }
  const std::string self = std::filesystem::canonical("/proc/self/exe").string();
  execl(TELVIRA_WITH_LAB, TELVIRA_WITH_LAB, "--phones", phones.c_str(), "--phonesim",
        TELVIRA_PHONESIM, "--", self.c_str(), static_cast<char*>(nullptr));
  std::perror(name);
  return 1;
}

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
#include <vector>

#include "common/goal.h"

// labOptions: more options for with-lab, such as {"--fault", "192.168.1.31-192.168.1.230=slow:5"}.
inline int RunInLabPhones(const char* name, const std::string& phones, int (*measure)(),
                          const std::vector<std::string>& labOptions = {}) {
  if (std::getenv("TELVIRA_LAB_STATE") != nullptr) return measure();
  if (geteuid() != 0) {
    std::printf("%s: needs root for the network lab; skipped\n", name);
    return 0;
  }
  const std::string self = std::filesystem::canonical("/proc/self/exe").string();
  std::vector<std::string> args = {TELVIRA_WITH_LAB, "--phones", phones};
  args.insert(args.end(), labOptions.begin(), labOptions.end());
  for (const char* arg : {"--phonesim", TELVIRA_PHONESIM, "--"}) args.emplace_back(arg);
  args.push_back(self);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  execv(TELVIRA_WITH_LAB, argv.data());
  std::perror(name);
  return kBenchFailed;
}

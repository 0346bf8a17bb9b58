// The process-wide state every link test starts from and leaves behind: a profile of its own in
// a temp folder (TELVIRA_HKCU), Telvira's link variant and fresh link events. Test thread only.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "link/link_config.h"
#include "link/rj45_thread.h"

namespace linktest {

class LinkTestEnv {
 public:
  // False when the temp folder cannot be made; nothing is changed then.
  bool SetUp() {
    char dir[] = "/tmp/telvira-link-XXXXXX";
    if (!mkdtemp(dir)) return false;
    hkcu_ = dir;
    setenv("TELVIRA_HKCU", dir, 1);
    SetLinkVariantTelvira();
    CreateLinkEvents();
    return true;
  }
  // Undoes SetUp; does nothing when SetUp did not run or failed.
  void TearDown() {
    if (hkcu_.empty()) return;
    CloseLinkEvents();
    SetLinkVariantTelvira();
    unsetenv("TELVIRA_HKCU");
    std::filesystem::remove_all(hkcu_);
    hkcu_.clear();
  }

 private:
  std::filesystem::path hkcu_;
};

}  // namespace linktest

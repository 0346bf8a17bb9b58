// The process-wide state every link test starts from and leaves behind: a profile of its own in
// a temp folder (TELVIRA_HKCU) and Telvira's link variant. Test thread only.
#pragma once
#include <stdlib.h>

#include <memory>

#include "link/link_config.h"
#include "link/rj45_thread.h"
#include "support/temp_dir.h"

namespace linktest {

class LinkTestEnv {
 public:
  // False when the temp folder cannot be made; nothing is changed then.
  bool SetUp() {
    auto hkcu = std::make_unique<TempDir>("telvira-link");
    if (hkcu->path().empty()) return false;
    hkcu_ = std::move(hkcu);
    setenv("TELVIRA_HKCU", hkcu_->path().c_str(), 1);
    SetLinkVariantTelvira();
    return true;
  }
  // Undoes SetUp; does nothing when SetUp did not run or failed.
  void TearDown() {
    if (!hkcu_) return;
    SetLinkVariantTelvira();
    unsetenv("TELVIRA_HKCU");
    hkcu_.reset();
  }

 private:
  std::unique_ptr<TempDir> hkcu_;
};

}  // namespace linktest

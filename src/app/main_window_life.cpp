#include "app/main_window_life.h"

#include <filesystem>

#include "app/telvira_globals.h"
#include "platform/registry.h"

std::string CurrentDirectoryWithSlash() {
  std::error_code ec;
  std::string dir = std::filesystem::current_path(ec).string();
  if (ec || dir.empty()) return {};
  if (dir.back() != '/') dir += '/';
  return dir;
}

void OnMainWindowOpened() {
  Registry::CreateKey(kStateLogKey);
  strStartDir = CurrentDirectoryWithSlash();
}

void OnMainWindowDestroyed() {
  workList.clear();
  workList.shrink_to_fit();
  // Only the values of the key: a subkey belongs to a run of another Telvira or telvira-cli
  // process of this user, whose loaders still report into it (each run deletes its own).
  Registry::DeleteValuesOfKey(kStateLogKey);
}

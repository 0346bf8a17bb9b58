#include "app/main_window_life.h"

#include <filesystem>

#include "app/session.h"
#include "platform/registry.h"

std::string CurrentDirectoryWithSlash() {
  std::error_code ec;
  std::string dir = std::filesystem::current_path(ec).string();
  if (ec || dir.empty()) return {};
  if (dir.back() != '/') dir += '/';
  return dir;
}

void OnMainWindowOpened(Session& session) {
  Registry::CreateKey(kStateLogKey);
  session.strStartDir = CurrentDirectoryWithSlash();
}

void OnMainWindowDestroyed() {
  // Only the values of the key: a subkey belongs to a run of another Telvira or telvira-cli
  // process of this user, whose loaders still report into it (each run deletes its own).
  Registry::DeleteValuesOfKey(kStateLogKey);
}

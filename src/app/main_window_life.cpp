#include "app/main_window_life.h"

#include <filesystem>

#include "globals/telvira_globals.h"
#include "platform/registry.h"

void OnMainWindowOpened() {
  Registry::CreateKey(kStateLogKey);
  std::error_code ec;
  std::string dir = std::filesystem::current_path(ec).string();
  if (dir.empty() || dir.back() != '/') dir += '/';
  strStartDir = dir;
}

void OnMainWindowDestroyed() {
  workList.clear();
  workList.shrink_to_fit();
  Registry::DeleteKey(kStateLogKey);
}

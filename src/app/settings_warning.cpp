/*
 * Shows the user at most one message box per process when a settings write fails. The handler
 * given to Profile captures nothing and looks the host up when it runs, so a later host replaces
 * the earlier one.
 */
#include "app/settings_warning.h"

#include <atomic>

#include "platform/registry.h"
#include "platform/ui_host.h"

namespace {
std::atomic<UiHost*> warnedHost{nullptr};
std::atomic<bool> warned{false};
}  // namespace

std::string SettingsCannotBeSavedText() {
  return "Settings cannot be saved in " + Registry::Root().string() +
         "!\nThe files chosen last will not be remembered.";
}

void WarnWhenSettingsCannotBeSaved(UiHost* host) {
  warnedHost = host;
  if (host == nullptr) {
    Profile::SetWriteFailureHandler(nullptr);
    return;
  }
  Profile::SetWriteFailureHandler([] {
    UiHost* target = warnedHost.load();
    // The null test comes first, so a failure without a host does not use up the one warning.
    if (target != nullptr && !warned.exchange(true))
      target->ShowMessage(SettingsCannotBeSavedText(), MessageStyle::kError);
  });
}

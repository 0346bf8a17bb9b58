/*
 * Decides from the run's activity and the session's flags what the window allows, telling the user
 * through the host when a busy session refuses.
 */
#include "app/main_window_rules.h"

#include "app/session.h"
#include "platform/ui_host.h"

bool IsStopEnabled(RunActivity activity) { return activity == RunActivity::kRunning; }

ContextMenuDecision DecideContextMenu(const Session& session, UiHost& host) {
  // Tested first, so a busy session gets the message even with an empty table.
  if (session.bBusy) {
    host.ShowMessage(kBusyText, MessageStyle::kPlain);
    return ContextMenuDecision::kRefused;
  }
  if (session.phoneTable.Empty() || session.bPass2Running) return ContextMenuDecision::kNothing;
  return ContextMenuDecision::kShow;
}

bool MayCloseMainWindow(const Session& session, UiHost& host) {
  if (!session.bBusy) return true;
  host.ShowMessage(kBusyText, MessageStyle::kPlain);
  return false;
}

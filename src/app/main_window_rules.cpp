#include "app/main_window_rules.h"

#include "app/session.h"
#include "config/command_numbers.h"
#include "platform/ui_host.h"

std::array<CommandState, 6> CommandStatesFor(WindowState state) {
  using O = std::optional<bool>;
  O open, close, exit, setting, firmware, templ;
  switch (state) {
    case WindowState::kJustOpened:
      open = close = exit = templ = true;
      setting = firmware = false;
      break;
    case WindowState::kAfterClose:
      // File > Close grays the two update commands and touches nothing else.
      setting = firmware = false;
      break;
  }
  return {{{cmd::kOpen, open},
           {cmd::kClose, close},
           {cmd::kExit, exit},
           {cmd::kUpdateSetting, setting},
           {cmd::kUpdateFirmware, firmware},
           {cmd::kCreateTemplate, templ}}};
}

void ApplyWindowState(UiHost& host, WindowState state) {
  for (const CommandState& s : CommandStatesFor(state))
    if (s.enabled) host.EnableCommand(s.command, *s.enabled);
}

bool IsStopEnabled(RunActivity activity) { return activity == RunActivity::kRunning; }

void ApplyRunActivity(UiHost& host, RunActivity activity) {
  host.EnableCommand(cmd::kStopRun, IsStopEnabled(activity));
}

ContextMenuDecision DecideContextMenu(const Session& session, UiHost& host) {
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

// The main window's rules that do not depend on the window system: which commands each state
// enables, when the context menu may show, when the window may close. UI thread.
#pragma once
#include <array>
#include <optional>

class UiHost;

// The states the window sets itself; a load and a run set their commands as they go.
enum class WindowState {
  kJustOpened,
  kAfterClose,  // File > Close
};

struct CommandState {
  int command;
  std::optional<bool> enabled;  // nothing: the state leaves the command as it was
};

// Open, Close, Exit, Update Setting, Update FirmWare, Create Template, in that order.
// About and Help are always enabled and not listed.
std::array<CommandState, 6> CommandStatesFor(WindowState state);
// Enables and grays the commands that the state names.
void ApplyWindowState(UiHost& host, WindowState state);

enum class ContextMenuDecision {
  kShow,
  kRefused,  // a run is in progress: the user has been told
  kNothing,  // empty table or pass 2 running: no menu, no message
};
ContextMenuDecision DecideContextMenu(UiHost& host);

// Esc, the close box and File > Exit: refused with the user's message while a run is active.
bool MayCloseMainWindow(UiHost& host);

// The main window's rules that do not depend on the window system: which commands each state
// enables, when Stop may be chosen, when the context menu may show, when the window may close.
// UI thread.
#pragma once
#include <array>
#include <optional>

class Session;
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

// Where the window's run stands, for the Stop command (Tools > Stop Run and the status bar's
// button).
enum class RunActivity {
  kIdle,      // no run, or the last one has finished
  kRunning,   // a run goes on
  kStopping,  // a stop was asked for: the phones in flight are finishing
};
// Stop is enabled only while a run goes on and has not been asked to stop yet.
bool IsStopEnabled(RunActivity activity);
// Enables or grays Tools > Stop Run.
void ApplyRunActivity(UiHost& host, RunActivity activity);

enum class ContextMenuDecision {
  kShow,
  kRefused,  // a run is in progress: the user has been told
  kNothing,  // empty table or pass 2 running: no menu, no message
};
ContextMenuDecision DecideContextMenu(const Session& session, UiHost& host);

// Esc, the close box and File > Exit: refused with the user's message while a run is active.
bool MayCloseMainWindow(const Session& session, UiHost& host);

// The box those two show while a run goes on; it has nothing more to say once the run ends.
inline constexpr const char* kBusyText = "update processing, pls wait...";

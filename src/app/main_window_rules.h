// The main window's rules that need the session: when Stop may be chosen, when the context menu
// may show, when the window may close (the commands' states: window/menu_states.h). UI thread.
#pragma once

class Session;
class UiHost;

// Where the window's run stands, for the Stop command (Tools > Stop Run and the status bar's
// button).
enum class RunActivity {
  kIdle,      // no run, or the last one has finished
  kRunning,   // a run goes on
  kStopping,  // a stop was asked for: the phones in flight are finishing
};
// Stop is enabled only while a run goes on and has not been asked to stop yet.
bool IsStopEnabled(RunActivity activity);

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

// What the main window does to the shared state when it opens and when it is destroyed,
// apart from its widgets. UI thread.
#pragma once
#include <string>

class Session;

inline constexpr const char* kStateLogKey = "Brenmark/Mulestate/Log";

// The current directory with one "/" after it (the start directory of loads and runs); empty
// when it cannot be found.
std::string CurrentDirectoryWithSlash();

// Creates the state log key if it is missing (a failure is not reported) and records the
// session's strStartDir: the current directory with one "/" after it.
void OnMainWindowOpened(Session& session);
// Deletes the state log key's values, so that no loader's result survives to the next start;
// the key itself goes too unless another process's run still has its own key inside it.
void OnMainWindowDestroyed();

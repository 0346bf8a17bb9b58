// The Loadmule program's entry point. With a display it runs its windows; without one (no
// DISPLAY or WAYLAND_DISPLAY, or one that cannot be opened) it does the same work without
// them and writes the texts of its message boxes to stderr.
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "loader/loader_program.h"
#include "loader/stderr_ui_host.h"
#include "loader/transfer_progress.h"
#ifdef LOADMULE_WITH_WINDOWS
#include "loader/loader_windows.h"
#endif

namespace {

#ifdef LOADMULE_WITH_WINDOWS
bool DisplayNamed() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}
#endif

void RunWithoutWindows(const std::vector<std::string>& arguments) {
  StderrUiHost host;
  if (!StartLoadmule(host)) return;
  NoTransferProgress noWindow;
  RunLoaderDialog(arguments, host, noWindow);
  StopLoadmule();
}

}  // namespace

int main(int argc, char** argv) {
  // A loader never outlives the program that started it: a run that ends at once (a second
  // Ctrl-C, a kill) must not leave loaders flashing phones that nobody watches.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() == 1) return 0;  // the starter was gone before the line above
  // Telvira starts each loader in a process group of its own: a terminal set to stop the
  // writes of background groups must not stop a loader that says something on stderr.
  signal(SIGTTOU, SIG_IGN);
#ifdef LOADMULE_WITH_WINDOWS
  if (DisplayNamed() && RunLoadmuleWindows(argc, argv)) return 0;
#endif
  RunWithoutWindows(std::vector<std::string>(argv + 1, argv + argc));
  // Nobody reads the exit status: the outcome is the state log value.
  return 0;
}

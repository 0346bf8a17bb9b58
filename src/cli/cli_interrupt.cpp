/*
 * Builds the callback for the first Ctrl-C; it keeps references to run and host, so both must
 * outlive it.
 */
#include "cli/cli_interrupt.h"

#include "app/run_base.h"
#include "platform/ui_host.h"

std::function<void()> AnnounceAndStop(RunBase& run, UiHost& host, const std::string& finishing) {
  return [&run, &host, finishing] {
    host.ShowMessage("Stopping: " + finishing + " finish; Ctrl-C again ends at once",
                     MessageStyle::kPlain);
    run.RequestStop();
  };
}

// The Telvira program's entry point.
#include <stdlib.h>
#include <wx/app.h>

#include "ui/assert_log.h"
#include "ui/config_tool_app.h"

wxIMPLEMENT_APP_NO_MAIN(CConfigToolApp);

int main(int argc, char** argv) {
  // The phone table is far wider than the window: its scroll bars must always show, not only
  // while the pointer moves over it. The user's own setting wins.
  ::setenv("GTK_OVERLAY_SCROLLING", "0", 0);
  LogWxAssertions();
  return wxEntry(argc, argv);
}

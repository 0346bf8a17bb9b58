#include "loader/ui/loader_app_dlg.h"

#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/log.h>

#include <string>
#include <vector>

#include "loader/loader_program.h"
#include "loader/loader_windows.h"
#include "loader/ui/loader_dlg.h"
#include "platform/debug_out.h"

namespace {

// A failed wx assertion is logged: a box that nobody answers would keep the loader, and the
// firmware run that waits for it, from ever ending.
void LogAssert(const wxString& file, int line, const wxString& function, const wxString& cond,
               const wxString& message) {
  DebugOut("wx assertion " + file.utf8_string() + ":" + std::to_string(line) + " in " +
           function.utf8_string() + ": " + cond.utf8_string() + " " + message.utf8_string() + "\n");
}

}  // namespace

bool CLoaderApp::OnInit() {
  SetAppName("Loadmule");
  LoaderMessageHost host;
  if (!StartLoadmule(host)) return false;
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i].utf8_str());
  {
    // The work runs before any event loop would: the progress window's steps need one to
    // handle the waiting events in.
    wxEventLoopGuarantor loop;
    auto* dialog = new CLoaderDlg();
    SetTopWindow(dialog);
    dialog->RunInitialisation(arguments, host);
    dialog->Destroy();
  }
  StopLoadmule();
  return false;
}

wxIMPLEMENT_APP_NO_MAIN(CLoaderApp);

bool RunLoadmuleWindows(int argc, char** argv) {
  wxSetAssertHandler(LogAssert);
  {
    // A display that cannot be opened is no error here: the loader then runs without it.
    wxLogNull quiet;
    if (!wxEntryStart(argc, argv)) return false;
  }
  wxTheApp->CallOnInit();
  wxEntryCleanup();
  return true;
}

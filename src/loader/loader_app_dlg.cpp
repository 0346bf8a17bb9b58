#include "loader/loader_app_dlg.h"

#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/log.h>

#include <string>
#include <vector>

#include "loader/loader_dlg.h"
#include "loader/loader_program.h"
#include "loader/loader_windows.h"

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
  {
    // A display that cannot be opened is no error here: the loader then runs without it.
    wxLogNull quiet;
    if (!wxEntryStart(argc, argv)) return false;
  }
  wxTheApp->CallOnInit();
  wxEntryCleanup();
  return true;
}

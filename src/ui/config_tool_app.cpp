#include "ui/config_tool_app.h"

#include <string>
#include <vector>

#include "app/program_life.h"
#include "ui/main_dlg.h"
#include "ui/wx_ui_host.h"

bool CConfigToolApp::OnInit() {
  SetAppName("Telvira");
  {
    // Before the main window exists its boxes have no owner.
    WxUiHost startHost(nullptr);
    if (!StartTelvira(startHost)) return false;
  }
  started_ = true;

  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i].utf8_str());

  auto* window = new CMainDlg();
  if (!window->Init(arguments)) {
    // "/?": the build information was the whole run.
    window->Destroy();
    return true;
  }
  SetTopWindow(window);
  window->Show();
  windowShown_ = true;
  return true;
}

int CConfigToolApp::OnRun() {
  if (!windowShown_) return 0;
  return wxApp::OnRun();
}

int CConfigToolApp::OnExit() {
  if (started_) StopTelvira();
  started_ = false;
  return wxApp::OnExit();
}

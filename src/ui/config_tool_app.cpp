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
  m_bStarted = true;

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
  m_bWindowShown = true;
  return true;
}

int CConfigToolApp::OnRun() {
  if (!m_bWindowShown) return 0;
  return wxApp::OnRun();
}

int CConfigToolApp::OnExit() {
  if (m_bStarted) StopTelvira();
  m_bStarted = false;
  return wxApp::OnExit();
}

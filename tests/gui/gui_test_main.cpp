// The window tests' program: a wx application whose run is the GoogleTest run, with an active
// event loop so that tests can pump events and open modal dialogs. The profile hive and the
// start directory are private temporary folders.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/program_life.h"
#include "support/temp_dir.h"
#include "ui/wx_ui_host.h"

namespace {

// A failed wx assertion fails the running test instead of opening a box that nobody answers.
void FailOnAssert(const wxString& file, int line, const wxString& function, const wxString& cond,
                  const wxString& message) {
  ADD_FAILURE_AT(file.utf8_str(), line) << "wx assertion in " << function.utf8_string() << ": "
                                        << cond.utf8_string() << " " << message.utf8_string();
}

class GuiTestApp : public wxApp {
 public:
  // No command-line parsing: the arguments are GoogleTest's.
  bool OnInit() override { return true; }
  int OnRun() override {
    wxGUIEventLoop loop;
    wxEventLoopActivator active(&loop);
    WxUiHost startHost(nullptr);
    if (!StartTelvira(startHost)) return 1;
    const int result = RUN_ALL_TESTS();
    StopTelvira();
    return result;
  }
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);

  const TempDir root("telvira-gui");
  if (root.path().empty()) return 1;
  const std::filesystem::path hive = root.path() / "hkcu";
  const std::filesystem::path start = root.path() / "start";
  std::filesystem::create_directories(hive);
  std::filesystem::create_directories(start);
  ::setenv("TELVIRA_HKCU", hive.c_str(), 1);
  if (::chdir(start.c_str()) != 0) return 1;

  ::setenv("GTK_OVERLAY_SCROLLING", "0", 0);  // as Telvira itself does
  wxSetAssertHandler(FailOnAssert);
  wxApp::SetInstance(new GuiTestApp);
  const int result = wxEntry(argc, argv);
  ::chdir("/");  // out of root before it goes
  return result;
}

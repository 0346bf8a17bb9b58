#include "main_window_fixture.h"

#include <stdlib.h>
#include <unistd.h>

#include "config/config_load.h"
#include "ui/command_ids.h"
#include "ui/phone_list_ctrl.h"
#include "ui/wx_ui_host.h"

void MainWindowTest::SetUp() {
  Sandbox::SetUp();
  work = dir_;
  start = work / "start";
  std::filesystem::create_directories(start);
  ASSERT_EQ(::chdir(start.c_str()), 0);

  window = new CMainDlg();
  window->Host().SetAnswerer(&answerer);
  ASSERT_TRUE(window->Init({}));
  window->Move(0, 0);
  window->Show();
  Pump();
}

void MainWindowTest::TearDown() {
  // A script no dialog took would run in the next test, with this test's locals gone.
  OnNextModalDialog(nullptr);
  if (window != nullptr) {
    // Nothing may outlive the window that it reports to.
    WaitUntil([this] { return window->State().Idle(); }, 60000);
    window->State().bBusy = false;
    window->Close(true);
    WaitUntilDestroyed(window);
  }
  ::chdir("/");  // scratch goes with the fixture
}

void MainWindowTest::Load(const std::string& path) {
  script.QueueFile(path);
  SendCommand(*window, cmd::kOpen);
  // The load's thread ends before the window takes in its end: wait for the window.
  ASSERT_TRUE(WaitUntil([this] { return !window->Loading(); }, 30000));
  Pump();
}

void MainWindowTest::Select(const std::vector<int>& rows) {
  CPhoneListCtrl& list = window->PhoneList();
  for (long i = 0; i < list.GetItemCount(); ++i) list.SetItemState(i, 0, wxLIST_STATE_SELECTED);
  for (int row : rows) list.SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  Pump();
}

std::string MainWindowTest::Shown(int row, int column) const {
  return window->PhoneList().GetItemText(row, column).utf8_string();
}

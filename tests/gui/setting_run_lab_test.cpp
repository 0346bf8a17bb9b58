// A setting run from the window against lab phones: phonesim serves 192.168.1.101-103 (102 is
// slow, so the run is caught in the middle), 192.168.1.104 has no phone behind it. Runs in the
// lab's tool namespace under its own Xvfb.
#include <wx/checkbox.h>

#include <cstdlib>
#include <filesystem>

#include "app/session.h"
#include "main_window_fixture.h"
#include "phonesim/session_record.h"
#include "ui/command_ids.h"
#include "ui/phone_list_ctrl.h"
#include "window/result_class.h"

namespace {

const char* const kAllParts = "Config&PhoneBook&FDB";

TEST_F(MainWindowTest, SettingRunShowsEachPhoneAndTheSummary) {
  const char* labState = std::getenv("TELVIRA_LAB_STATE");
  if (labState == nullptr) GTEST_SKIP() << "not inside the lab";

  Load(AssetPath("gui/three-phones-and-one-absent.csv"));
  ASSERT_TRUE(script.Messages().empty());
  ASSERT_TRUE(MenuEnabled(*window, cmd::kUpdateSetting));

  OnNextModalDialog([&](wxDialog& dialog) {
    script.QueueFile(AssetPath("gui/address-three-entries.csv"));
    ClickButton(dialog, 1015);
    for (int box : {1006, 1007, 1008})
      dynamic_cast<wxCheckBox*>(dialog.FindWindow(box))->SetValue(true);
    ClickButton(dialog, 1013);
  });
  SendCommand(*window, cmd::kUpdateSetting);
  ASSERT_TRUE(window->State().bBusy);
  script.Clear();

  // The slow phone's row says what is going on while its exchange runs.
  ASSERT_TRUE(WaitUntil([&] { return Shown(1, 0) == "setting,updating..."; }, 30000));
  EXPECT_EQ(Shown(0, 0), std::string("Success: ") + kAllParts);
  // A phone not reached yet says it waits: no row shows what an earlier run left.
  EXPECT_EQ(Shown(2, 0), kWaitingText);
  EXPECT_EQ(Shown(2, 1), "-");
  // Meanwhile the window refuses to close and the context menu to open.
  PressKey(window->PhoneList(), WXK_ESCAPE);
  wxContextMenuEvent click(wxEVT_CONTEXT_MENU, window->PhoneList().GetId(), wxDefaultPosition);
  window->PhoneList().ProcessWindowEvent(click);
  EXPECT_EQ(script.Texts(), (std::vector<std::string>{"update processing, pls wait...",
                                                      "update processing, pls wait..."}));
  EXPECT_FALSE(MenuEnabled(*window, cmd::kOpen));

  const std::string summary =
      "4 phones on CSVFile together.\n3 update success!\n1 Failed!\nPlease check update Log file!";
  ASSERT_TRUE(WaitUntil([&] { return script.Messages().size() == 3; }, 120000));
  EXPECT_EQ(script.Messages()[2].text, summary);
  EXPECT_EQ(script.Messages()[2].style, MessageStyle::kInformation);
  ASSERT_TRUE(WaitUntil([this] { return !window->State().bBusy; }));
  Pump();

  for (int row = 0; row < 3; ++row) {
    EXPECT_EQ(Shown(row, 0), std::string("Success: ") + kAllParts) << row;
    EXPECT_NE(Shown(row, 1), "-") << row;
  }
  EXPECT_EQ(Shown(3, 0), std::string("Fail: ") + kAllParts);
  for (int c : {cmd::kOpen, cmd::kClose, cmd::kExit, cmd::kUpdateSetting, cmd::kUpdateFirmware,
                cmd::kCreateTemplate})
    EXPECT_TRUE(MenuEnabled(*window, c)) << c;

  // Each phone that answered got its block written and committed.
  for (const char* phone : {"192.168.1.101", "192.168.1.102", "192.168.1.103"}) {
    bool stored = false;
    for (const auto& session : phonesim::WaitForSessions(labState, phone, 2))
      stored = stored || (session.kind == "write" && session.outcome == "ok" && session.stored);
    EXPECT_TRUE(stored) << phone;
  }
  int tables = 0;
  for (const auto& entry : std::filesystem::directory_iterator(start))
    tables += entry.path().filename().string().rfind("Update", 0) == 0;
  EXPECT_EQ(tables, 1);

  // The failed command now takes the phone that had no answer.
  OnNextModalDialog([](wxDialog& dialog) { ClickButton(dialog, wxID_CANCEL); });
  SendCommand(*window, cmd::kUpdateFailureSetting);
  EXPECT_EQ(window->LastWorkList(), (std::vector<int>{3}));

  // The phone that had no answer, selected: the status bar says why it failed.
  Select({3});
  EXPECT_EQ(window->GetStatusBar()->GetStatusText(1).utf8_string().rfind("192.168.1.104: ", 0), 0u);
  window->SetSize(1500, 250);  // four rows and no empty half below them
  WaitUntil([&] { return window->GetSize() == wxSize(1500, 250); }, 3000);
  SaveScreenshot(*window, "main-window.png");
}

}  // namespace

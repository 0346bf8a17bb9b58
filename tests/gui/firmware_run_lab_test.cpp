// A firmware run from the context menu against lab phones: phonesim serves 192.168.1.101-104
// (each answers a block 25 ms late, so the loaders' progress windows stay up a while) and
// refuses at 192.168.1.106; row 5 (192.168.1.105) says "no". Runs in the lab's tool namespace
// under its own Xvfb, where each Loadmule shows its progress window; the picture of the screen
// with the windows cascaded goes to the shots folder as firmware-run.png.
#include <wx/menu.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <utility>

#include "app/session.h"
#include "main_window_fixture.h"
#include "phonesim/session_record.h"
#include "ui/command_ids.h"
#include "ui/phone_list_ctrl.h"

namespace {

// The places of the loaders' progress windows now on the screen ("Wait[<address>]...").
std::set<std::pair<int, int>> ProgressWindowPlaces() {
  std::set<std::pair<int, int>> places;
  for (const ScreenWindow& w : ScreenWindows())
    if (w.title.rfind("Wait[", 0) == 0 && w.viewable) places.insert({w.x, w.y});
  return places;
}

TEST_F(MainWindowTest, FirmwareRunFromTheContextMenu) {
  const char* labState = std::getenv("TELVIRA_LAB_STATE");
  if (labState == nullptr) GTEST_SKIP() << "not inside the lab";

  Load(AssetPath("gui/firmware-six-phones.csv"));
  const std::string image = (start / "firmware.bin").string();
  std::ofstream(image, std::ios::binary) << std::string(32 * 1024 + 100, '\x5a');

  window->choosePopupCommand = [](wxMenu&, const wxPoint&) {
    return WxId(cmd::kUpdateAllFirmware);
  };
  OnNextModalDialog([&](wxDialog& dialog) {
    script.QueueFile(image);
    ClickButton(dialog, 1016);
    ClickButton(dialog, wxID_OK);
  });
  wxContextMenuEvent click(wxEVT_CONTEXT_MENU, window->PhoneList().GetId(),
                           window->PhoneList().ClientToScreen(wxPoint(30, 30)));
  click.SetEventObject(&window->PhoneList());
  window->PhoneList().ProcessWindowEvent(click);
  ASSERT_TRUE(WaitUntil([this] { return window->State().bBusy.load(); }));

  // Four loaders send at once, each in its own slot: their windows cascade.
  ASSERT_TRUE(WaitUntil([] { return ProgressWindowPlaces().size() == 4; }, 30000));
  for (int row = 0; row < 4; ++row) EXPECT_EQ(Shown(row, 0), "firmware,updating...") << row;
  EXPECT_EQ(Shown(4, 0), "Skip update firmware by user configuration");
  EXPECT_FALSE(MenuEnabled(*window, cmd::kUpdateFirmware));
  SyncWithScreen();
  const std::filesystem::path shots =
      std::getenv("TELVIRA_GUI_SHOTS") ? std::getenv("TELVIRA_GUI_SHOTS") : TELVIRA_GUI_SHOTS;
  std::filesystem::create_directories(shots);
  const std::string command =
      "import -window root '" + (shots / "firmware-run.png").string() + "' 2>/dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0);

  ASSERT_TRUE(WaitUntil([this] { return !window->State().bBusy; }, 120000));
  Pump();
  // Asked first, with the phones, the image and its size; then the run's own box.
  ASSERT_EQ(script.Texts().size(), 2u);
  EXPECT_EQ(script.Texts()[0].rfind("Update FirmWare sends\n    firmware.bin (32 KB, 32868 bytes)\n"
                                    "to 5 phones:\n    00:1f:c6:3a:20:01  192.168.1.101\n",
                                    0),
            0u);
  EXPECT_NE(script.Texts()[0].find("1 phone of the list will be skipped"), std::string::npos);
  EXPECT_EQ(script.Messages()[0].style, MessageStyle::kQuestion);
  EXPECT_EQ(script.Texts()[1], "Update firmware finished!");
  for (int row = 0; row < 4; ++row) {
    EXPECT_EQ(Shown(row, 0), "Transfer firmware finished!") << row;
    EXPECT_NE(Shown(row, 1), "-") << row;
  }
  EXPECT_EQ(Shown(4, 0), "Skip update firmware by user configuration");
  EXPECT_EQ(Shown(5, 0), "Can not connect to IP phone");
  for (int c : {cmd::kOpen, cmd::kClose, cmd::kExit, cmd::kUpdateSetting, cmd::kUpdateFirmware,
                cmd::kCreateTemplate})
    EXPECT_TRUE(MenuEnabled(*window, c)) << c;
  for (const char* phone : {"192.168.1.101", "192.168.1.102", "192.168.1.103", "192.168.1.104"}) {
    const auto sessions = phonesim::WaitForSessions(labState, phone, 1);
    ASSERT_FALSE(sessions.empty()) << phone;
    EXPECT_EQ(sessions[0].firmwareSize, 33024u) << phone;  // 32868 bytes padded to 256s
    EXPECT_TRUE(sessions[0].firmwareEndCommand) << phone;
  }
  EXPECT_TRUE(ProgressWindowPlaces().empty());
}

}  // namespace

// Compare with Phones and Restore from Backup from the window against lab phones: phonesim
// serves 192.168.1.101-103, 192.168.1.104 has no phone behind it. After a push, two rows of
// the file change; the compare marks exactly those rows "Differs: N settings", selects them and
// writes nothing; then the push's backup goes back on the phones. Runs in the lab's tool
// namespace under its own Xvfb.
#include <wx/checkbox.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "app/session.h"
#include "main_window_fixture.h"
#include "phonesim/session_record.h"
#include "platform/text_file.h"
#include "support/text_match.h"
#include "ui/command_ids.h"
#include "ui/phone_list_ctrl.h"

namespace {

std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<unsigned char> Stored(const char* state, const std::string& address) {
  std::vector<unsigned char> block;
  EXPECT_TRUE(phonesim::ReadStoredBlock(state, address, block)) << address;
  return block;
}

TEST_F(MainWindowTest, CompareSelectsTheRowsThatDifferAndRestorePutsTheBlocksBack) {
  const char* labState = std::getenv("TELVIRA_LAB_STATE");
  if (labState == nullptr) GTEST_SKIP() << "not inside the lab";
  const std::string asset = AssetPath("gui/three-phones-and-one-absent.csv");
  Load(asset);
  // Compare follows Update Setting: both wait for a loaded file that passed its checks.
  EXPECT_TRUE(MenuEnabled(*window, cmd::kCompareWithPhones));
  EXPECT_TRUE(MenuEnabled(*window, cmd::kRestoreFromBackup));
  auto configOnly = [](wxDialog& dialog) {
    dynamic_cast<wxCheckBox*>(dialog.FindWindow(1006))->SetValue(true);
    ClickButton(dialog, 1013);
  };
  OnNextModalDialog(configOnly);
  SendCommand(*window, cmd::kUpdateSetting);
  ASSERT_TRUE(window->State().bBusy);
  EXPECT_FALSE(MenuEnabled(*window, cmd::kCompareWithPhones));
  EXPECT_FALSE(MenuEnabled(*window, cmd::kRestoreFromBackup));
  ASSERT_TRUE(WaitUntil([this] { return !window->State().bBusy; }, 120000));
  Pump();

  // The file changes under two of the phones.
  std::string text = ReadWholeFile(asset);
  text = ReplaceMatches(text,
                        "ext2001,tq4Rw8zN,255.255.255.0,192.168.1.1,"
                        "192.168.1.1,NULL,ENABLE,192.168.1.5",
                        "ext2001,tq4Rw8zN,255.255.255.0,192.168.1.1,192.168.1.1,NULL,ENABLE,"
                        "192.168.1.6");
  text = ReplaceMatches(text, "184,Tone3,G.711U,20,8", "184,Tone5,G.711A,20,8", true);
  const std::filesystem::path changed = work / "changed.csv";
  WriteBinaryFile(changed, text);
  Load(changed.string());
  const std::vector<unsigned char> before101 = Stored(labState, "192.168.1.101");
  const std::vector<unsigned char> before103 = Stored(labState, "192.168.1.103");

  script.Clear();
  Select({1});
  OnNextModalDialog(configOnly);
  SendCommand(*window, cmd::kCompareWithPhones);
  ASSERT_TRUE(WaitUntil([this] { return !window->State().bBusy; }, 120000));
  Pump();
  EXPECT_EQ(Shown(0, 0), "Differs: 1 setting");
  EXPECT_EQ(Shown(1, 0), "Same as file");
  EXPECT_EQ(Shown(2, 0), "Differs: 2 settings");
  EXPECT_EQ(Shown(3, 0), "Fail: Config");
  EXPECT_EQ(window->PhoneList().SelectedRows(), (std::vector<int>{0, 2}));
  ASSERT_FALSE(script.Texts().empty());
  EXPECT_EQ(script.Texts().back().rfind("4 phones compared: 1 same as file, 2 differ, 1 not "
                                        "compared.\nPlease check the diff report ",
                                        0),
            0u)
      << script.Texts().back();
  EXPECT_EQ(Stored(labState, "192.168.1.101"), before101);
  EXPECT_EQ(Stored(labState, "192.168.1.103"), before103);
  // GTK gives the window its new size later: the picture waits until the rows' new area is
  // painted. The flag outlives the test with the handlers that set it.
  auto widePainted = std::make_shared<bool>(false);
  for (wxWindow* part : window->PhoneList().GetChildren())  // the header and the rows
    part->Bind(wxEVT_PAINT, [widePainted, part](wxPaintEvent& event) {
      if (part->GetUpdateRegion().GetBox().GetRight() > 1200) *widePainted = true;
      event.Skip();
    });
  window->SetSize(1500, 300);
  ASSERT_TRUE(WaitUntil([&] { return *widePainted; }, 5000));
  SaveScreenshot(*window, "compare-with-phones.png");

  // "update selected setting" now takes exactly the rows that differ.
  OnNextModalDialog([](wxDialog& dialog) { ClickButton(dialog, wxID_CANCEL); });
  SendCommand(*window, cmd::kUpdateSelectedSetting);
  EXPECT_EQ(window->LastWorkList(), (std::vector<int>{0, 2}));

  // The first push kept the blocks it replaced: they go back.
  std::filesystem::path backup;
  for (const auto& e : std::filesystem::directory_iterator(start))
    if (e.path().filename().string().rfind("Backup", 0) == 0) backup = e.path();
  ASSERT_FALSE(backup.empty());
  script.Clear();
  script.QueueFile(backup.string());
  SendCommand(*window, cmd::kRestoreFromBackup);
  ASSERT_TRUE(WaitUntil([this] { return !window->State().bBusy; }, 120000));
  Pump();
  ASSERT_FALSE(script.Texts().empty());
  EXPECT_EQ(script.Texts().back(),
            "3 phones in backup together.\n3 restore success!\n0 Failed!\nPlease check update "
            "Log file!");
  EXPECT_NE(Stored(labState, "192.168.1.101"), before101);
  SaveScreenshot(*window, "restore-from-backup.png");
}

TEST_F(MainWindowTest, RefreshFromPhonesWritesTheFileAndOffersToOpenIt) {
  if (std::getenv("TELVIRA_LAB_STATE") == nullptr) GTEST_SKIP() << "not inside the lab";
  const std::string asset = AssetPath("gui/three-phones-and-one-absent.csv");
  Load(asset);
  EXPECT_TRUE(MenuEnabled(*window, cmd::kRefreshFromPhones));
  std::string proposed, opened;
  const std::string path = (work / "refreshed.csv").string();
  window->chooseSaveFile = [&](const std::string& name) -> std::optional<std::string> {
    proposed = name;
    return path;
  };
  window->openDocument = [&](const std::string& file) { opened = file; };
  script.Clear();
  script.QueueAnswer(MessageAnswer::kYes);
  SendCommand(*window, cmd::kRefreshFromPhones);
  ASSERT_TRUE(window->State().bBusy);
  EXPECT_FALSE(MenuEnabled(*window, cmd::kRefreshFromPhones));
  ASSERT_TRUE(WaitUntil([this] { return !window->State().bBusy; }, 120000));
  Pump();

  EXPECT_EQ(proposed,
            (std::filesystem::path(asset).parent_path() / "three-phones-and-one-absent-phones.csv")
                .string());
  ASSERT_EQ(script.Messages().size(), 1u);
  EXPECT_EQ(script.Messages()[0].style, MessageStyle::kQuestion);
  EXPECT_EQ(script.Messages()[0].text.rfind("4 phones read: 3 read, 1 not read.\nThe settings "
                                            "were written to " +
                                                path + ".\n",
                                            0),
            0u)
      << script.Messages()[0].text;
  EXPECT_EQ(opened, path);
  EXPECT_EQ(Shown(0, 0), "Settings read");
  EXPECT_EQ(Shown(3, 0).rfind("Fail: ", 0), 0u);
  const std::string text = ReadWholeFile(path);
  EXPECT_NE(text.find("\r\nFail: "), std::string::npos) << text;
  EXPECT_TRUE(MenuEnabled(*window, cmd::kRefreshFromPhones));
}

}  // namespace

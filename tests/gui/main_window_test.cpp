// The main window: start-up, loading, File > Close, closing while a run is in progress, the
// work lists of the failed and selected commands and the context menu.
#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/srchctrl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "app/session.h"
#include "main_window_fixture.h"
#include "platform/registry.h"
#include "support/wait_for.h"
#include "ui/command_ids.h"
#include "ui/main_menus.h"
#include "ui/phone_list_ctrl.h"

namespace {

constexpr int kSixCommands[] = {cmd::kOpen,          cmd::kClose,          cmd::kExit,
                                cmd::kUpdateSetting, cmd::kUpdateFirmware, cmd::kCreateTemplate};
const char* const kBusy = "update processing, pls wait...";

struct ExpectedColumn {
  std::string title;
  int width;
};

// The phone table's column titles and widths as users know them (title, tab, width, ...).
std::vector<ExpectedColumn> FixtureColumns() {
  std::vector<ExpectedColumn> columns;
  std::ifstream in(AssetPath("config/phone-table-columns.tsv"));
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t tab = line.find('\t');
    columns.push_back({line.substr(0, tab), std::stoi(line.substr(tab + 1))});
  }
  return columns;
}

TEST_F(MainWindowTest, StartUpShowsTheEmptyTableAndItsMenus) {
  EXPECT_EQ(window->GetTitle(), "Telvira Version2.2");
  EXPECT_TRUE(window->GetIcon().IsOk());
  EXPECT_EQ(window->State().strStartDir, std::filesystem::current_path().string() + "/");
  EXPECT_TRUE(Registry::KeyExists("Brenmark/Mulestate/Log"));

  for (int c : {cmd::kOpen, cmd::kClose, cmd::kExit, cmd::kCreateTemplate, cmd::kAbout, cmd::kHelp,
                cmd::kRestoreFromBackup})
    EXPECT_TRUE(MenuEnabled(*window, c)) << c;
  EXPECT_FALSE(MenuEnabled(*window, cmd::kUpdateSetting));
  EXPECT_FALSE(MenuEnabled(*window, cmd::kUpdateFirmware));
  EXPECT_FALSE(MenuEnabled(*window, cmd::kCompareWithPhones));  // follows Update Setting

  wxMenuBar* bar = window->GetMenuBar();
  ASSERT_EQ(bar->GetMenuCount(), 3u);
  EXPECT_EQ(bar->GetMenuLabel(0), "&File");
  EXPECT_EQ(bar->GetLabel(WxId(cmd::kUpdateFirmware)), "Update &FirmWare\tCtrl+Shift+U");
  EXPECT_FALSE(MenuEnabled(*window, cmd::kOpenUpdateLog));  // no load has written one

  CPhoneListCtrl& list = window->PhoneList();
  EXPECT_EQ(list.GetId(), 1327);
  EXPECT_EQ(list.GetItemCount(), 0);
  EXPECT_TRUE(list.HasFlag(wxLC_REPORT | wxLC_VIRTUAL | wxLC_HRULES | wxLC_VRULES));
  EXPECT_FALSE(list.HasFlag(wxLC_SINGLE_SEL));
  const std::vector<ExpectedColumn> want = FixtureColumns();
  ASSERT_EQ(list.GetColumnCount(), static_cast<int>(want.size()));
  for (int c = 0; c < list.GetColumnCount(); ++c) {
    const ExpectedColumn& expected = want[static_cast<std::size_t>(c)];
    wxListItem column;
    column.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_FORMAT | wxLIST_MASK_WIDTH);
    ASSERT_TRUE(list.GetColumn(c, column));
    EXPECT_EQ(column.GetText(), expected.title) << c;
    // The fixture's widths, never narrower and in proportion for this font.
    EXPECT_GE(list.GetColumnWidth(c), expected.width) << c;
    EXPECT_NEAR(static_cast<double>(list.GetColumnWidth(c)) / list.GetColumnWidth(0),
                static_cast<double>(expected.width) / want[0].width, 0.01)
        << c;
    EXPECT_EQ(column.GetAlign(), wxLIST_FORMAT_CENTRE) << c;
  }
  SaveScreenshot(*window, "startup.png");
}

TEST_F(MainWindowTest, MenuBarHoldsEachCommandUnderItsNumberAndText) {
  struct Entry {
    int command;  // 0: a separator
    const char* text;
  };
  struct Menu {
    const char* title;
    std::vector<Entry> entries;
  };
  const Menu menus[] = {
      {"&File",
       {{cmd::kOpen, "&Open\tCtrl+O"},
        {kOpenRecentId, "Open &Recent"},
        {cmd::kOpenUpdateLog, "Open Update &Log\tCtrl+L"},
        {cmd::kClose, "&Close\tCtrl+W"},
        {cmd::kRestoreFromBackup, "&Restore from Backup..."},
        {cmd::kRefreshFromPhones, "Refresh from &Phones..."},
        {0, ""},
        {cmd::kExit, "&Exit\tCtrl+Q"}}},
      {"&Tools",
       {{cmd::kUpdateSetting, "Update &Setting\tCtrl+U"},
        {cmd::kUpdateFirmware, "Update &FirmWare\tCtrl+Shift+U"},
        {cmd::kCompareWithPhones, "&Compare with Phones\tCtrl+D"},
        {cmd::kStopRun, "Sto&p Run\tCtrl+."},
        {0, ""},
        {cmd::kCreateTemplate, "Create &Template"}}},
      {"&Help", {{cmd::kAbout, "&About"}, {0, ""}, {cmd::kHelp, "&Help\tF1"}}},
  };
  wxMenuBar* bar = window->GetMenuBar();
  ASSERT_EQ(bar->GetMenuCount(), std::size(menus));
  for (std::size_t m = 0; m < std::size(menus); ++m) {
    EXPECT_EQ(bar->GetMenuLabel(m), menus[m].title);
    const wxMenuItemList& items = bar->GetMenu(m)->GetMenuItems();
    ASSERT_EQ(items.size(), menus[m].entries.size()) << menus[m].title;
    std::size_t i = 0;
    for (const wxMenuItem* item : items) {
      const Entry& want = menus[m].entries[i++];
      if (want.command == 0) {
        EXPECT_TRUE(item->IsSeparator()) << menus[m].title << " " << i;
        continue;
      }
      EXPECT_EQ(CommandOf(item->GetId()), want.command) << want.text;
      EXPECT_EQ(item->GetItemLabel(), want.text) << want.command;
    }
  }
}

TEST_F(MainWindowTest, TableKeepsTwentyPixelsToEverySideOnResize) {
  // The filter bar sits in the top margin's place; the table keeps 20 pixels to the other sides.
  for (wxSize size : {wxSize(900, 500), wxSize(400, 300), wxSize(1200, 700)}) {
    window->SetClientSize(size);
    ASSERT_TRUE(WaitUntil([&] { return window->GetClientSize() == size; }, 3000));
    const wxRect list = window->PhoneList().GetRect();
    const wxRect filter = window->FilterField().GetRect();
    const wxSize client = window->GetClientSize();
    EXPECT_EQ(filter.GetTopLeft(), wxPoint(20, 20));
    EXPECT_GT(list.GetTop(), filter.GetBottom());
    EXPECT_EQ(wxRect(list.x, 0, list.width, list.GetBottom() + 1),
              wxRect(20, 0, client.x - 40, client.y - 20))
        << size.x << "x" << size.y;
  }
}

TEST_F(MainWindowTest, LoadThatPassesListsThePhonesAndEnablesTheUpdates) {
  Load(AssetPath("gui/fleet-of-three.csv"));
  EXPECT_TRUE(script.Messages().empty()) << script.Messages()[0].text;
  ASSERT_EQ(script.ChooserCalls().size(), 1u);
  EXPECT_EQ(script.ChooserCalls()[0].initialPath, "Template.csv");
  EXPECT_EQ(script.ChooserCalls()[0].filter,
            "Spreadsheet file (*.csv;*.xlsx;*.ods)|*.csv;*.xlsx;*.ods|CSVfile (*.csv)|*.csv|"
            "Workbook (*.xlsx;*.ods)|*.xlsx;*.ods");

  ASSERT_EQ(window->PhoneList().GetItemCount(), 3);
  EXPECT_EQ(Shown(0, 0), "-");
  EXPECT_EQ(Shown(2, 3), "192.168.1.103");
  EXPECT_EQ(Shown(1, 26), "(GMT+09:00)Tokyo,Osaka,Sapporo");
  // The password is masked on the screen only; the phone still gets the real one.
  EXPECT_EQ(Shown(0, 6), "******");
  EXPECT_EQ(window->State().phoneTable.Cell(0, 6), "tq4Rw8zN");
  for (int c : kSixCommands) EXPECT_TRUE(MenuEnabled(*window, c)) << c;

  // The next Open starts with the file chosen last; cancelling it changes nothing.
  SendCommand(*window, cmd::kOpen);
  Pump();
  ASSERT_EQ(script.ChooserCalls().size(), 2u);
  EXPECT_EQ(script.ChooserCalls()[1].initialPath, AssetPath("gui/fleet-of-three.csv"));
  EXPECT_EQ(window->PhoneList().GetItemCount(), 3);
  EXPECT_TRUE(MenuEnabled(*window, cmd::kUpdateSetting));
  SaveScreenshot(*window, "loaded.png");
}

// A fleet saved as CP932 with half-width and full-width katakana in its digest IDs: the table
// shows them as katakana, not as the Latin letters their bytes would be in Latin-1.
TEST_F(MainWindowTest, KatakanaCellsShowAsKatakana) {
  Load(AssetPath("gui/katakana-fleet.csv"));
  EXPECT_TRUE(script.Messages().empty()) << script.Messages()[0].text;
  ASSERT_EQ(window->PhoneList().GetItemCount(), 3);
  EXPECT_EQ(window->State().phoneTable.Cell(0, 5), "\xD4\xCF\xC0\xDE \xC0\xDB\xB3");
  EXPECT_EQ(Shown(0, 5), "ﾔﾏﾀﾞ ﾀﾛｳ");
  EXPECT_EQ(Shown(1, 5), "ｽｽﾞｷ ﾊﾅｺ");
  EXPECT_EQ(Shown(2, 5), "ヤマダ タロウ");
  // The digest IDs are the sixth column: the window is made wide enough for the picture.
  // GTK gives the window its new size later; the picture waits until the rows' new area is
  // painted.
  // The handlers stay bound after this test returns (the window paints again while it is torn
  // down), so the flag they set lives as long as they do.
  auto widePainted = std::make_shared<bool>(false);
  for (wxWindow* part : window->PhoneList().GetChildren())  // the header and the rows
    part->Bind(wxEVT_PAINT, [widePainted, part](wxPaintEvent& event) {
      if (part->GetUpdateRegion().GetBox().GetRight() > 800) *widePainted = true;
      event.Skip();
    });
  window->SetClientSize(wxSize(1080, window->GetClientSize().y));
  ASSERT_TRUE(WaitUntil([&] { return *widePainted; }, 5000));
  SaveScreenshot(*window, "katakana-fleet.png");
}

// The session ends (a close that cannot be refused) while the run's thread waits for a box that
// only the UI thread could show: the window goes without waiting for an answer that cannot come,
// and the run still writes its table and summary.
TEST_F(MainWindowTest, ForcedCloseWhileTheRunWaitsForABoxEndsTheRun) {
  Load(AssetPath("gui/fleet-of-three.csv"));
  // No update log: the run's first act is an error box from its own thread.
  std::filesystem::remove(window->State().strLogFilePath);
  OnNextModalDialog([](wxDialog& dialog) {
    dynamic_cast<wxCheckBox*>(dialog.FindWindow(1006))->SetValue(true);
    ClickButton(dialog, 1013);
  });
  SendCommand(*window, cmd::kUpdateAllSetting);
  ASSERT_TRUE(window->State().bBusy);
  // Wait for the worker to block on its box, without serving the UI thread's queue.
  ASSERT_TRUE(WaitFor([&] { return window->Host().WaitingBoxes() == 1; }));

  // A deadlock here would never return: the watchdog ends the test program instead.
  std::promise<void> closed;
  std::thread watchdog([done = closed.get_future()] {
    if (done.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
      std::fputs("forced close did not return: deadlock\n", stderr);
      std::_Exit(1);
    }
  });
  window->Close(true);
  closed.set_value();
  watchdog.join();
  // The run has ended before the window goes (wx destroys it once idle).
  EXPECT_FALSE(window->State().bBusy);
  ASSERT_TRUE(WaitUntilDestroyed(window));
  window = nullptr;
  EXPECT_TRUE(script.Messages().empty());  // nothing was shown on the way out
}

// A close while pass 2 of a load waits for a box: the UI thread does not wait for pass 2; the
// box is still shown, and the window goes once the load has ended.
TEST_F(MainWindowTest, CloseDuringPass2WaitsForTheLoadsEnd) {
  script.QueueFile(AssetPath("gui/duplicate-ip-address.csv"));
  SendCommand(*window, cmd::kOpen);
  // Pass 2's error box waits for this thread, which has not served its queue yet.
  ASSERT_TRUE(WaitFor([&] { return window->Host().WaitingBoxes() == 1; }));
  // Until the load's end reaches the window, Open and the two updates are gray (read without
  // serving the queue, which would answer the box).
  wxMenuBar* bar = window->GetMenuBar();
  for (int c : {cmd::kOpen, cmd::kClose, cmd::kUpdateSetting, cmd::kUpdateFirmware,
                cmd::kRestoreFromBackup})
    EXPECT_FALSE(bar->IsEnabled(WxId(c))) << c;
  for (int c : {cmd::kExit, cmd::kCreateTemplate}) EXPECT_TRUE(bar->IsEnabled(WxId(c))) << c;
  // Close's key still reaches the window: the table pass 2 reads stays.
  SendCommand(*window, cmd::kClose);
  EXPECT_EQ(window->State().phoneTable.RowCount(), 3);
  window->Close(true);
  EXPECT_TRUE(window->State().bPass2Running);
  EXPECT_FALSE(window->IsBeingDeleted());

  ASSERT_TRUE(WaitUntilDestroyed(window, 30000));
  window = nullptr;
  EXPECT_EQ(script.Texts(), std::vector<std::string>{
                                "CSV file syntax check error!\nPlease check update log file!"});
}

// The window reads the file on the load's thread: pass 1's box about refused lines waits for
// this thread, which is free meanwhile, and the status bar tells the load. A close then waits
// for the load's end as during pass 2.
TEST_F(MainWindowTest, CloseDuringPass1WaitsForTheLoadsEnd) {
  script.QueueFile(AssetPath("config/rejected-lines.csv"));
  SendCommand(*window, cmd::kOpen);
  ASSERT_TRUE(WaitFor([&] { return window->Host().WaitingBoxes() == 1; }));
  EXPECT_EQ(window->GetStatusBar()->GetStatusText(0).utf8_string().rfind(
                "Loading rejected-lines.csv: ", 0),
            0u);
  wxMenuBar* bar = window->GetMenuBar();
  for (int c : {cmd::kOpen, cmd::kClose, cmd::kUpdateSetting, cmd::kUpdateFirmware})
    EXPECT_FALSE(bar->IsEnabled(WxId(c))) << c;
  window->Close(true);
  EXPECT_TRUE(window->State().bPass2Running);
  EXPECT_FALSE(window->IsBeingDeleted());

  ASSERT_TRUE(WaitUntilDestroyed(window, 30000));
  window = nullptr;
  ASSERT_FALSE(script.Texts().empty());
  EXPECT_EQ(script.Texts()[0].rfind("Phone config file(rejected-lines.csv) error! ", 0), 0u);
}

// Esc in an open menu closes the menu, never the window with its loaded table.
TEST_F(MainWindowTest, EscInAnOpenMenuLeavesTheWindowOpen) {
  Load(AssetPath("gui/fleet-of-three.csv"));
  wxMenu* tools = window->GetMenuBar()->GetMenu(1);
  wxMenuEvent open(wxEVT_MENU_OPEN, 0, tools);
  window->ProcessWindowEvent(open);
  PressKey(window->PhoneList(), WXK_ESCAPE);
  Pump();
  EXPECT_EQ(window->State().phoneTable.RowCount(), 3);

  wxMenuEvent close(wxEVT_MENU_CLOSE, 0, tools);
  window->ProcessWindowEvent(close);
  PressKey(window->PhoneList(), WXK_ESCAPE);
  ASSERT_TRUE(WaitUntilDestroyed(window));
  window = nullptr;
}

TEST_F(MainWindowTest, LoadWhosePass2FailsKeepsUpdateSettingGray) {
  Load(AssetPath("gui/duplicate-ip-address.csv"));
  ASSERT_EQ(script.Messages().size(), 1u);
  EXPECT_EQ(script.Messages()[0].text,
            "CSV file syntax check error!\nPlease check update log file!");
  EXPECT_EQ(script.Messages()[0].style, MessageStyle::kError);
  EXPECT_EQ(window->PhoneList().GetItemCount(), 3);
  EXPECT_FALSE(MenuEnabled(*window, cmd::kUpdateSetting));
  EXPECT_TRUE(MenuEnabled(*window, cmd::kUpdateFirmware));
  EXPECT_TRUE(MenuEnabled(*window, cmd::kOpen));
}

TEST_F(MainWindowTest, FileCloseEmptiesTheTableAndGraysTheUpdates) {
  SendCommand(*window, cmd::kClose);  // harmless on an empty table
  EXPECT_FALSE(MenuEnabled(*window, cmd::kUpdateSetting));
  Load(AssetPath("gui/fleet-of-three.csv"));
  ASSERT_EQ(window->PhoneList().GetItemCount(), 3);

  SendCommand(*window, cmd::kClose);
  Pump();
  EXPECT_EQ(window->PhoneList().GetItemCount(), 0);
  EXPECT_TRUE(window->State().phoneTable.Empty());
  EXPECT_FALSE(MenuEnabled(*window, cmd::kUpdateSetting));
  EXPECT_FALSE(MenuEnabled(*window, cmd::kUpdateFirmware));
  for (int c : {cmd::kOpen, cmd::kClose, cmd::kExit, cmd::kCreateTemplate})
    EXPECT_TRUE(MenuEnabled(*window, c)) << c;
  EXPECT_TRUE(script.Messages().empty());
}

TEST_F(MainWindowTest, WindowStaysOpenWhileARunIsInProgress) {
  window->State().bBusy = true;
  PressKey(window->PhoneList(), WXK_ESCAPE);
  SendCommand(*window, cmd::kExit);
  EXPECT_FALSE(window->Close());  // the close box
  PressKey(window->PhoneList(), WXK_RETURN);
  Pump();
  EXPECT_EQ(script.Texts(), (std::vector<std::string>{kBusy, kBusy, kBusy}));
  for (const auto& m : script.Messages()) EXPECT_EQ(m.style, MessageStyle::kPlain);
  EXPECT_FALSE(window->IsBeingDeleted());

  // Once the run is over Esc closes the window, and the state log key goes with it.
  window->State().bBusy = false;
  PressKey(window->PhoneList(), WXK_ESCAPE);
  ASSERT_TRUE(WaitUntilDestroyed(window));
  window = nullptr;
  EXPECT_FALSE(Registry::KeyExists("Brenmark/Mulestate/Log"));
  EXPECT_EQ(script.Messages().size(), 3u);
}

TEST_F(MainWindowTest, EnterDoesNothing) {
  PressKey(window->PhoneList(), WXK_RETURN);
  PressKey(*window, WXK_NUMPAD_ENTER);
  Pump();
  EXPECT_TRUE(script.Messages().empty());
}

TEST_F(MainWindowTest, FailedCommandsTakeTheRowsWhoseLastUpdateFailed) {
  Load(AssetPath("gui/fleet-of-three.csv"));
  window->State().phoneTable.SetCell(0, 0, "Success: Config");
  window->State().phoneTable.SetCell(1, 0, "Fail: Config");
  window->State().phoneTable.SetCell(2, 0, "-");
  Pump();
  EXPECT_EQ(Shown(1, 0), "Fail: Config");

  wxString caption;
  OnNextModalDialog([&](wxDialog& dialog) {
    caption = dialog.GetTitle();
    ClickButton(dialog, wxID_CANCEL);
  });
  SendCommand(*window, cmd::kUpdateFailureSetting);
  EXPECT_EQ(caption, "Update Setting Option");
  EXPECT_EQ(window->LastWorkList(), (std::vector<int>{1}));
  EXPECT_FALSE(window->State().bBusy);

  window->State().phoneTable.SetCell(1, 0, "SUCCESS: CONFIG");
  bool dialogOpened = false;
  OnNextModalDialog([&](wxDialog&) { dialogOpened = true; });
  SendCommand(*window, cmd::kUpdateFailureSetting);
  SendCommand(*window, cmd::kUpdateFailureFirmware);
  EXPECT_FALSE(dialogOpened);
  OnNextModalDialog(nullptr);
  EXPECT_EQ(script.Texts(), (std::vector<std::string>{"there haven't any failure state phone!",
                                                      "there haven't any failure state phone!"}));
}

TEST_F(MainWindowTest, SelectedCommandsTakeTheSelectedRowsInOrder) {
  Load(AssetPath("gui/fleet-of-three.csv"));
  SendCommand(*window, cmd::kUpdateSelectedSetting);
  EXPECT_EQ(script.Texts(), (std::vector<std::string>{"you haven't select any phone!"}));

  Select({2, 0});
  OnNextModalDialog([](wxDialog& dialog) { ClickButton(dialog, wxID_CANCEL); });
  SendCommand(*window, cmd::kUpdateSelectedSetting);
  EXPECT_EQ(window->LastWorkList(), (std::vector<int>{0, 2}));

  // The firmware commands take their rows the same way (the loader is beside the program).
  Select({1});
  OnNextModalDialog([](wxDialog& dialog) { ClickButton(dialog, wxID_CANCEL); });
  SendCommand(*window, cmd::kUpdateSelectedFirmware);
  EXPECT_EQ(window->LastWorkList(), (std::vector<int>{1}));
  OnNextModalDialog([](wxDialog& dialog) { ClickButton(dialog, wxID_CANCEL); });
  SendCommand(*window, cmd::kUpdateFirmware);
  EXPECT_EQ(window->LastWorkList(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(script.Texts(), (std::vector<std::string>{"you haven't select any phone!"}));
  EXPECT_FALSE(window->State().bBusy);
}

TEST_F(MainWindowTest, ContextMenuShowsOnlyWhenARunCouldStart) {
  std::vector<std::string> labels;
  int shown = 0;
  window->choosePopupCommand = [&](wxMenu& menu, const wxPoint&) {
    ++shown;
    labels.clear();
    for (wxMenuItem* item : menu.GetMenuItems())
      labels.push_back(item->IsSeparator() ? "-" : item->GetItemLabel().utf8_string());
    return WxId(cmd::kUpdateSelectedFirmware);
  };
  auto rightClick = [&] {
    wxContextMenuEvent event(wxEVT_CONTEXT_MENU, window->PhoneList().GetId(),
                             window->PhoneList().ClientToScreen(wxPoint(30, 30)));
    event.SetEventObject(&window->PhoneList());
    window->PhoneList().ProcessWindowEvent(event);
    Pump();
  };

  rightClick();  // empty table: no menu, no message
  EXPECT_EQ(shown, 0);

  Load(AssetPath("gui/fleet-of-three.csv"));
  window->State().bPass2Running = true;
  rightClick();
  window->State().bPass2Running = false;
  EXPECT_EQ(shown, 0);
  EXPECT_TRUE(script.Messages().empty());

  Select({1});
  // The chosen firmware command opens its dialog, which is cancelled here.
  OnNextModalDialog([](wxDialog& dialog) { ClickButton(dialog, wxID_CANCEL); });
  rightClick();
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(labels, (std::vector<std::string>{
                        "update all setting", "update all firmware", "-", "update failure setting",
                        "update failure firmware", "-", "update selected setting",
                        "update selected firmware", "-", "compare all with phones",
                        "compare failure with phones", "compare selected with phones"}));
  // The chosen entry arrives as a normal command.
  EXPECT_TRUE(script.Texts().empty());
  EXPECT_EQ(window->LastWorkList(), (std::vector<int>{1}));

  window->State().bBusy = true;
  rightClick();
  window->State().bBusy = false;
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(script.Texts(), (std::vector<std::string>{kBusy}));
}

}  // namespace

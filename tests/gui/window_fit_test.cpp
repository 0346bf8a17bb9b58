// The main window as it opens on the screen it gets (run at 1366x768 and at 1920x1080): every
// column shown or the whole screen width used, the header's menu that fits the columns, the
// size, place and column widths kept for the next start, and Help and About readable as they
// open, in English and Japanese. Each case saves its screenshot.
#include <wx/choice.h>
#include <wx/display.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include <string>
#include <vector>

#include "app/session.h"
#include "config/item_table.h"
#include "main_window_fixture.h"
#include "ui/about_dlg.h"
#include "ui/command_ids.h"
#include "ui/phone_list_ctrl.h"

namespace {

wxRect Screen(wxWindow& window) { return wxDisplay(&window).GetClientArea(); }

std::string ScreenName(wxWindow& window) {
  const wxRect screen = wxDisplay(&window).GetGeometry();
  return std::to_string(screen.width) + "x" + std::to_string(screen.height);
}

std::vector<int> ColumnWidths(const CPhoneListCtrl& list) {
  std::vector<int> widths;
  for (int column = 0; column < list.GetColumnCount(); ++column)
    widths.push_back(list.GetColumnWidth(column));
  return widths;
}

int Sum(const std::vector<int>& widths) {
  int sum = 0;
  for (int width : widths) sum += width;
  return sum;
}

const std::string kFleet = AssetPath("../../examples/fleet.csv");

class WindowFitTest : public MainWindowTest {
 protected:
  // Closes the window as the user would and opens a new one over the same profile.
  void Reopen() {
    window->Close();
    ASSERT_TRUE(WaitUntilDestroyed(window));
    window = new CMainDlg();
    window->Host().SetAnswerer(&answerer);
    ASSERT_TRUE(window->Init({}));
    window->Show();
    Pump();
  }
};

TEST_F(WindowFitTest, FirstStartShowsEveryColumnOrUsesTheWholeScreenWidth) {
  Load(kFleet);
  const CPhoneListCtrl& list = window->PhoneList();
  const wxRect screen = Screen(*window);
  const int columns = Sum(ColumnWidths(list));
  EXPECT_TRUE(list.GetClientSize().x >= columns || window->GetSize().x == screen.width)
      << "columns " << columns << ", list " << list.GetClientSize().x << ", window "
      << window->GetSize().x << ", screen " << screen.width;
  EXPECT_TRUE(screen.Contains(window->GetScreenRect()));
  SaveScreenshot(*window, "main-window-" + ScreenName(*window) + ".png");
}

TEST_F(WindowFitTest, TheHeaderMenuFitsTheColumnsAndTheNextStartKeepsThemAndTheWindow) {
  Load(kFleet);
  CPhoneListCtrl& list = window->PhoneList();
  std::vector<std::string> offered;
  list.chooseHeaderCommand = [&](wxMenu& menu) {
    for (const wxMenuItem* item : menu.GetMenuItems())
      offered.push_back(item->GetItemLabelText().ToStdString());
    return kFitColumnsId;
  };
  wxListEvent rightClick(wxEVT_LIST_COL_RIGHT_CLICK, kPhoneListId);
  rightClick.SetEventObject(&list);
  list.ProcessWindowEvent(rightClick);
  EXPECT_EQ(offered, std::vector<std::string>{"Fit Columns to Contents"});
  // There the phone list's own menu does not open as well.
  const wxRect onScreen = list.GetScreenRect();
  EXPECT_TRUE(list.IsOverHeader(onScreen.GetTopLeft() + wxPoint(30, 4)));
  EXPECT_FALSE(list.IsOverHeader(onScreen.GetTopLeft() + wxPoint(30, onScreen.height / 2)));
  // Every cell and title shows whole.
  for (int column = 0; column < kItemCount; ++column) {
    int widest = list.GetTextExtent(kItems[column].title).x;
    for (int row = 0; row < list.GetItemCount(); ++row)
      widest = std::max(widest, list.GetTextExtent(list.DisplayedCell(row, column)).x);
    EXPECT_GT(list.GetColumnWidth(column), widest) << kItems[column].title;
  }
  const std::vector<int> fitted = ColumnWidths(list);
  SaveScreenshot(*window, "main-window-fitted-" + ScreenName(*window) + ".png");
  // The user makes the window just as wide as the fitted columns, where the screen allows.
  const int wanted = Sum(fitted) + window->GetClientSize().x - list.GetClientSize().x;
  if (wanted <= Screen(*window).width) {
    window->SetClientSize(wanted, window->GetClientSize().y);
    Pump();
    EXPECT_GE(list.GetClientSize().x, Sum(fitted));
    SaveScreenshot(*window, "main-window-all-columns-" + ScreenName(*window) + ".png");
  }

  const wxRect chosen(40, 30, 900, 500);
  window->SetSize(chosen);
  Pump();
  const wxRect before = window->GetRect();
  Reopen();
  EXPECT_EQ(window->GetRect(), before);
  EXPECT_EQ(ColumnWidths(window->PhoneList()), fitted);
}

TEST_F(WindowFitTest, HelpAndAboutOpenReadableInEitherLanguage) {
  Load(kFleet);
  const wxRect screen = Screen(*window);
  bool help = false;
  OnNextModalDialog([&](wxDialog& dialog) {
    help = true;
    EXPECT_TRUE(screen.Contains(dialog.GetScreenRect()));
    auto* edit = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(kHelpEditId));
    auto* language = dynamic_cast<wxChoice*>(dialog.FindWindow(kHelpLanguageId));
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(language, nullptr);
    // About 100 characters a line fit without a sideways scroll.
    EXPECT_GE(edit->GetClientSize().x, std::min(dialog.GetCharWidth() * 90, screen.width / 2));
    struct Case {
      int choice;
      const char *text, *shot;
    };
    for (const Case& c : {Case{1, "操作説明", "help-ja"}, Case{0, "User Guide", "help-en"}}) {
      language->SetSelection(c.choice);
      wxCommandEvent chose(wxEVT_CHOICE, kHelpLanguageId);
      chose.SetInt(c.choice);
      chose.SetEventObject(language);
      language->ProcessWindowEvent(chose);
      EXPECT_NE(edit->GetValue().Find(wxString::FromUTF8(c.text)), wxNOT_FOUND) << c.shot;
      SaveScreenshot(dialog, std::string(c.shot) + "-" + ScreenName(dialog) + ".png");
    }
    dialog.EndModal(wxID_CANCEL);
  });
  SendCommand(*window, cmd::kHelp);
  EXPECT_TRUE(help);

  bool about = false;
  OnNextModalDialog([&](wxDialog& dialog) {
    about = true;
    EXPECT_TRUE(screen.Contains(dialog.GetScreenRect()));
    // Nothing is cut: the window is at least as large as its contents want.
    const wxSize best = dialog.GetBestSize(), size = dialog.GetSize();
    EXPECT_GE(size.x, best.x);
    EXPECT_GE(size.y, best.y);
    SaveScreenshot(dialog, "about-" + ScreenName(dialog) + ".png");
    dialog.EndModal(wxID_OK);
  });
  SendCommand(*window, cmd::kAbout);
  EXPECT_TRUE(about);
}

}  // namespace

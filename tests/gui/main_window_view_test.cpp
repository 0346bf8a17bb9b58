// The main window's view of its table: header clicks, the filter and the status choice, the
// problems list and its double click, the title and the recent files, and what Close forgets.
#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/srchctrl.h>

#include <filesystem>

#include "app/session.h"
#include "config/item_table.h"
#include "main_window_fixture.h"
#include "ui/command_ids.h"
#include "ui/frozen_columns.h"
#include "ui/main_menus.h"
#include "ui/phone_list_ctrl.h"
#include "ui/problems_panel.h"
#include "ui/run_status_bar.h"

namespace {

void ClickHeader(CPhoneListCtrl& list, int column) {
  wxListEvent click(wxEVT_LIST_COL_CLICK, list.GetId());
  click.SetEventObject(&list);
  click.m_col = column;
  list.ProcessWindowEvent(click);
  Pump();
}

void DoubleClickProblem(CProblemsPanel& panel, long index) {
  wxListEvent activated(wxEVT_LIST_ITEM_ACTIVATED, panel.List().GetId());
  activated.SetEventObject(&panel.List());
  activated.m_itemIndex = index;
  panel.List().ProcessWindowEvent(activated);
  Pump();
}

std::vector<std::string> ShownColumn(CPhoneListCtrl& list, int column) {
  std::vector<std::string> cells;
  for (long item = 0; item < list.GetItemCount(); ++item)
    cells.push_back(list.GetItemText(item, column).utf8_string());
  return cells;
}

TEST_F(MainWindowTest, HeaderClicksSortAndTheFilterNarrowsWhileRunsTakeRowsInFileOrder) {
  Load(AssetPath("gui/fleet-of-three.csv"));
  CPhoneListCtrl& list = window->PhoneList();
  ClickHeader(list, col::kIpAddress);
  EXPECT_EQ(ShownColumn(list, col::kIpAddress),
            (std::vector<std::string>{"192.168.1.101", "192.168.1.102", "192.168.1.103"}));
  ClickHeader(list, col::kIpAddress);
  EXPECT_EQ(ShownColumn(list, col::kIpAddress),
            (std::vector<std::string>{"192.168.1.103", "192.168.1.102", "192.168.1.101"}));
  // The list's first two places are the table's last two rows; selected, they go to a run in
  // file order.
  list.SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  list.SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  EXPECT_EQ(list.SelectedRows(), (std::vector<int>{1, 2}));

  // The filter keeps the selection of the rows it still shows.
  window->FilterField().SetValue("1.102");
  ASSERT_TRUE(WaitUntil([&] { return list.GetItemCount() == 1; }));
  EXPECT_EQ(Shown(0, col::kIpAddress), "192.168.1.102");
  EXPECT_EQ(list.SelectedRows(), (std::vector<int>{1}));
  EXPECT_EQ(window->ShownCountText(), "1 of 3 phones shown");
  window->FilterField().SetValue("");
  ASSERT_TRUE(WaitUntil([&] { return list.GetItemCount() == 3; }));
  EXPECT_EQ(window->ShownCountText(), "3 phones");

  // "Not run" shows every row of a file just loaded; "Failed" none.
  window->StatusChoice().SetSelection(1);
  wxCommandEvent chosen(wxEVT_CHOICE, window->StatusChoice().GetId());
  chosen.SetEventObject(&window->StatusChoice());
  chosen.SetInt(1);
  window->StatusChoice().ProcessWindowEvent(chosen);
  Pump();
  EXPECT_EQ(list.GetItemCount(), 0);
  EXPECT_EQ(window->ShownCountText(), "0 of 3 phones shown");
}

TEST_F(MainWindowTest, ResultMacAndAddressStayInViewWhenTheTableScrollsSideways) {
  window->SetClientSize(900, 400);
  Load(AssetPath("gui/fleet-of-three.csv"));
  CPhoneListCtrl& list = window->PhoneList();
  CFrozenColumns& frozen = window->FrozenColumns();
  Pump();
  EXPECT_FALSE(frozen.IsShown());  // nothing is scrolled out of view yet
  list.Scroll(100, -1);            // in the list's scroll units
  ASSERT_TRUE(WaitUntil([&] {
    Pump();
    return frozen.IsShown();
  }));
  EXPECT_GT(list.ScrolledLeft(), 0);
  ASSERT_EQ(frozen.GetItemCount(), 3);
  EXPECT_EQ(frozen.GetItemText(2, 2), "192.168.1.103");
  EXPECT_EQ(frozen.GetItemText(2, 1), Shown(2, 2));
  EXPECT_EQ(frozen.GetRect().GetTopLeft(), list.GetRect().GetTopLeft());
  // A click on it selects the table's row.
  wxListEvent click(wxEVT_LIST_ITEM_SELECTED, frozen.GetId());
  click.SetEventObject(&frozen);
  click.m_itemIndex = 1;
  frozen.ProcessWindowEvent(click);
  Pump();
  EXPECT_EQ(list.SelectedRows(), (std::vector<int>{1}));
  SaveScreenshot(*window, "main-window-scrolled.png");
  // Back at the left edge it goes.
  list.Scroll(0, -1);
  ASSERT_TRUE(WaitUntil([&] {
    Pump();
    return !frozen.IsShown();
  }));
}

TEST_F(MainWindowTest, TheLoadsProblemsAreListedAndADoubleClickSelectsTheirRow) {
  Load(AssetPath("config/rejected-and-duplicate.csv"));
  EXPECT_EQ(window->GetTitle(), "rejected-and-duplicate.csv - Telvira Version2.2");
  const ProblemList& problems = window->Problems();
  ASSERT_EQ(problems.Entries().size(), 3u);
  EXPECT_TRUE(window->ProblemsPanel().IsShown());
  EXPECT_EQ(window->ProblemsPanel().List().GetItemCount(), 3);
  EXPECT_EQ(window->ProblemsPanel().List().GetItemText(0, 0), "4");
  EXPECT_EQ(window->ProblemsPanel().List().GetItemText(0, 2),
            "IP address(item4) value empty! pls check config file!");
  EXPECT_TRUE(problems.RowHasLoadProblem(1));
  // The phone table leaves room for the list under it.
  EXPECT_LT(window->PhoneList().GetRect().GetBottom(), window->ProblemsPanel().GetRect().GetTop());

  // The refused line has no row; the duplicate's second line is row 1, even with a filter that
  // hides it.
  DoubleClickProblem(window->ProblemsPanel(), 0);
  EXPECT_TRUE(window->PhoneList().SelectedRows().empty());
  window->FilterField().SetValue("3a:10:01");
  ASSERT_TRUE(WaitUntil([&] { return window->PhoneList().GetItemCount() == 1; }));
  DoubleClickProblem(window->ProblemsPanel(), 2);
  EXPECT_EQ(window->FilterField().GetValue(), "");
  EXPECT_EQ(window->PhoneList().GetItemCount(), 2);
  EXPECT_EQ(window->PhoneList().SelectedRows(), (std::vector<int>{1}));
  SaveScreenshot(*window, "main-window-problems.png");

  // File > Open Recent lists it; Close forgets the problems and the title.
  wxMenuItem* recent = window->GetMenuBar()->FindItem(kOpenRecentId);
  ASSERT_NE(recent, nullptr);
  ASSERT_EQ(recent->GetSubMenu()->GetMenuItemCount(), 1u);
  EXPECT_TRUE(recent->GetSubMenu()->FindItemByPosition(0)->GetItemLabelText().StartsWith(
      "1 rejected-and-duplicate.csv"));
  EXPECT_TRUE(MenuEnabled(*window, cmd::kOpenUpdateLog));
  SendCommand(*window, cmd::kClose);
  EXPECT_EQ(window->GetTitle(), "Telvira Version2.2");
  EXPECT_TRUE(window->Problems().Empty());
  EXPECT_FALSE(window->ProblemsPanel().IsShown());

  // Open Recent loads it again without the chooser.
  script.Clear();
  wxCommandEvent again(wxEVT_MENU, kRecentFileId);
  again.SetEventObject(window);
  window->ProcessWindowEvent(again);
  ASSERT_TRUE(WaitUntil([this] { return !window->Loading(); }, 30000));
  EXPECT_TRUE(script.ChooserCalls().empty());
  EXPECT_EQ(window->State().phoneTable.RowCount(), 2);
  EXPECT_EQ(window->Problems().Entries().size(), 3u);
}

}  // namespace

// The loader's progress window as the transfer drives it: owner disabled while it is up, its
// title, text line, percentage and bar, its place, and no way for the user to close it.
#include <gtest/gtest.h>
#include <wx/gauge.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include "gui_harness.h"
#include "loader/progress_rules.h"
#include "loader/ui/progress_dlg.h"

namespace {

// The text fits its control: nothing is clipped.
void ExpectFits(wxStaticText& text) {
  EXPECT_LE(text.GetBestSize().x, text.GetSize().x) << text.GetLabel();
}

TEST(ProgressWindow, ShowsTheTransferAndCannotBeClosedByTheUser) {
  // The loader's main dialog is never shown; it owns the progress window all the same.
  wxDialog owner(nullptr, wxID_ANY, "Loadmule");
  ProgressWindows progress(&owner);
  ASSERT_TRUE(progress.Create());
  CProgressDlg* window = progress.Window();
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(owner.IsEnabled()) << "the owner is disabled while the window is up";
  EXPECT_TRUE(window->IsShown());
  EXPECT_EQ(window->GetId(), 129);
  EXPECT_EQ(window->GetTitle(), "Wait...");
  EXPECT_FALSE(window->HasFlag(wxCLOSE_BOX));
  EXPECT_FALSE(window->HasFlag(wxSYSTEM_MENU));

  wxStaticText* line = Control<wxStaticText>(*window, 1001);
  wxStaticText* percent = Control<wxStaticText>(*window, 1002);
  wxGauge* bar = Control<wxGauge>(*window, 1000);
  ASSERT_TRUE(line && percent && bar);
  EXPECT_EQ(percent->GetLabel(), " 0 %");

  progress.SetTitle("Wait[192.168.100.200]...");
  progress.Place(5, 2);
  progress.SetStep(128);
  progress.SetRange(0, 512);
  EXPECT_EQ(window->GetTitle(), "Wait[192.168.100.200]...");
  const wxSize size = window->GetSize();
  const wxSize screen = wxGetDisplaySize();
  const WindowPlace place = ProgressWindowPlace(size.x, size.y, screen.x, screen.y, 5, 2);
  EXPECT_EQ(window->GetPosition(), wxPoint(place.left, place.top));

  const char* shown[] = {"25%", "50%", "75%", "100%"};
  for (int i = 0; i < 4; ++i) {
    progress.SetText("Loading data " + std::to_string(128 * i));
    progress.Step();
    EXPECT_EQ(line->GetLabel(), "Loading data " + std::to_string(128 * i));
    EXPECT_EQ(percent->GetLabel(), shown[i]);
    EXPECT_EQ(bar->GetValue() * 512 / bar->GetRange(), 128 * (i + 1));
  }
  ExpectFits(*percent);
  progress.SetText("Loading data 1048448");
  ExpectFits(*line);
  SaveScreenshot(*window, "progress-window.png");

  PressKey(*window, WXK_ESCAPE);
  window->Close();
  Pump();
  EXPECT_TRUE(window->IsShown()) << "neither Esc nor a close request ends it";

  progress.Destroy();
  EXPECT_EQ(progress.Window(), nullptr);
  EXPECT_TRUE(owner.IsEnabled());
}

}  // namespace

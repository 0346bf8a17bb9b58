#include "ui/run_status_bar.h"

#include <wx/button.h>

#include <algorithm>

#include "ui/display_text.h"

namespace {
enum Field { kRunField, kReasonField, kStopField, kFieldCount };
// The run field's width moves in steps of this many pixels, so that it does not twitch with
// every digit of its text.
constexpr int kWidthStep = 24;
}  // namespace

CRunStatusBar::CRunStatusBar(wxWindow* parent, int stopCommandId) : wxStatusBar(parent, wxID_ANY) {
  stopButton_ =
      new wxButton(this, stopCommandId, "Stop", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
  stopButton_->SetToolTip(
      "Stop the run (Ctrl+.): the phones in flight finish, the others are not "
      "updated");
  stopButton_->Disable();
  stopButton_->Hide();
  SetFieldsCount(kFieldCount);
  // The button is taller than a line of text: the bar grows to hold it.
  SetMinHeight(stopButton_->GetBestSize().y + 2 * GetBorderY());
  LayOutFields();
  Bind(wxEVT_SIZE, &CRunStatusBar::OnSize, this);
  // The button's click reaches the frame as the Stop command, as the menu entry's does.
  stopButton_->Bind(wxEVT_BUTTON, [this, stopCommandId](wxCommandEvent&) {
    wxCommandEvent command(wxEVT_MENU, stopCommandId);
    command.SetEventObject(stopButton_);
    GetParent()->ProcessWindowEvent(command);
  });
}

void CRunStatusBar::ShowRun(const std::string& runText, const std::string& reasonText,
                            RunActivity activity) {
  // A gray button looks much like a live one in some themes: without a run there is none.
  const bool stopEnabled = IsStopEnabled(activity);
  const bool stopShown = activity != RunActivity::kIdle;
  if (stopButton_->IsEnabled() != stopEnabled) stopButton_->Enable(stopEnabled);
  if (stopButton_->IsShown() != stopShown) stopButton_->Show(stopShown);
  const bool runChanged = runText != runText_, reasonChanged = reasonText != reasonText_;
  runText_ = runText;
  reasonText_ = reasonText;
  if (runChanged || reasonChanged) LayOutFields();
  // Only changed texts are set: each is painted anew.
  if (runChanged) SetStatusText(DisplayText(runText), kRunField);
  if (reasonChanged) SetStatusText(DisplayText(reasonText), kReasonField);
}

void CRunStatusBar::DoUpdateStatusText(int field) {
  // The field is painted with the window's next paint. The generic bar paints it at once, and
  // with it all else that waits to be painted: during a run of many phones that held up the
  // UI thread for tens of milliseconds on each new text.
  wxRect rect;
  // A field without room (the reason's, when there is none) has nothing to paint.
  if (GetFieldRect(field, rect) && rect.width > 0 && rect.height > 0) RefreshRect(rect);
}

void CRunStatusBar::LayOutFields() {
  const int stopWidth = stopButton_->GetBestSize().x + 2 * GetBorderX();
  // Without a reason to show, the run's text takes all the room beside the button. With one,
  // the run's text keeps the room it needs, up to two thirds, and the reason gets the rest.
  int runWidth = -1;
  int reasonWidth = 0;
  if (!reasonText_.empty()) {
    const int room = std::max(GetClientSize().x - stopWidth, 0);
    const int needed = GetTextExtent(DisplayText(runText_)).x + 6 * GetBorderX() + kWidthStep;
    runWidth = std::min(needed / kWidthStep * kWidthStep, room * 2 / 3);
    reasonWidth = -1;
  }
  if (runWidth == runWidth_ && reasonWidth == reasonWidth_) return;
  runWidth_ = runWidth;
  reasonWidth_ = reasonWidth;
  const int widths[kFieldCount] = {runWidth, reasonWidth, stopWidth};
  SetStatusWidths(kFieldCount, widths);
  PlaceStopButton();
}

void CRunStatusBar::PlaceStopButton() {
  wxRect field;
  // While the frame is first laid out the bar can be too small to hold the button.
  if (!GetFieldRect(kStopField, field) || field.width <= 0 || field.height <= 0) return;
  stopButton_->SetSize(field);
}

void CRunStatusBar::OnSize(wxSizeEvent& event) {
  runWidth_ = reasonWidth_ = 0;  // the room has changed
  LayOutFields();
  PlaceStopButton();
  event.Skip();
}

#include "ui/run_status_bar.h"

#include <wx/button.h>

#include "ui/display_text.h"

namespace {
enum Field { kRunField, kReasonField, kStopField, kFieldCount };
}

CRunStatusBar::CRunStatusBar(wxWindow* parent, int stopCommandId) : wxStatusBar(parent, wxID_ANY) {
  m_pStop =
      new wxButton(this, stopCommandId, "Stop", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
  m_pStop->SetToolTip(
      "Stop the run (Ctrl+.): the phones in flight finish, the others are not "
      "updated");
  m_pStop->Disable();
  SetFieldsCount(kFieldCount);
  // The button is taller than a line of text: the bar grows to hold it.
  SetMinHeight(m_pStop->GetBestSize().y + 2 * GetBorderY());
  SetFieldWidths(false);
  Bind(wxEVT_SIZE, &CRunStatusBar::OnSize, this);
  // The button's click reaches the frame as the Stop command, as the menu entry's does.
  m_pStop->Bind(wxEVT_BUTTON, [this, stopCommandId](wxCommandEvent&) {
    wxCommandEvent command(wxEVT_MENU, stopCommandId);
    command.SetEventObject(m_pStop);
    GetParent()->ProcessWindowEvent(command);
  });
}

void CRunStatusBar::ShowRun(const std::string& runText, const std::string& reasonText,
                            bool stopEnabled) {
  if (m_pStop->IsEnabled() != stopEnabled) m_pStop->Enable(stopEnabled);
  if (m_strReason.empty() != reasonText.empty()) SetFieldWidths(!reasonText.empty());
  // Only changed texts are set: the bar lays itself out anew on each.
  if (runText != m_strRun) SetStatusText(DisplayText(runText), kRunField);
  if (reasonText != m_strReason) SetStatusText(DisplayText(reasonText), kReasonField);
  m_strRun = runText;
  m_strReason = reasonText;
}

void CRunStatusBar::DoUpdateStatusText(int field) {
  // The field is painted with the window's next paint. The generic bar paints it at once, and
  // with it all else that waits to be painted: during a run of many phones that held up the
  // UI thread for tens of milliseconds on each new text.
  wxRect rect;
  if (GetFieldRect(field, rect)) RefreshRect(rect);
}

void CRunStatusBar::SetFieldWidths(bool withReason) {
  // Without a reason to show, the run's text takes all the room beside the button.
  const int widths[kFieldCount] = {-3, withReason ? -2 : 0,
                                   m_pStop->GetBestSize().x + 2 * GetBorderX()};
  SetStatusWidths(kFieldCount, widths);
  PlaceStopButton();
}

void CRunStatusBar::PlaceStopButton() {
  wxRect field;
  if (!GetFieldRect(kStopField, field)) return;
  m_pStop->SetSize(field);
}

void CRunStatusBar::OnSize(wxSizeEvent& event) {
  PlaceStopButton();
  event.Skip();
}

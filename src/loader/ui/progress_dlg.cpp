#include "loader/ui/progress_dlg.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/gauge.h>
#include <wx/stattext.h>
#include <wx/utils.h>

namespace ids = progress_dlg;

CProgressDlg::CProgressDlg(wxWindow* owner)
    // A caption and nothing else: no system menu, so no close box.
    : wxDialog(owner, ids::kDialogId, "Dialog", wxDefaultPosition, wxDefaultSize, wxCAPTION) {
  SetClientSize(ConvertDialogToPixels(wxSize(209, 80)));
  m_pTextLine =
      new wxStaticText(this, ids::kTextLine, wxEmptyString, ConvertDialogToPixels(wxPoint(7, 7)),
                       ConvertDialogToPixels(wxSize(195, 12)), wxST_NO_AUTORESIZE);
  m_pPercent = new wxStaticText(this, ids::kPercent, ProgressCounter::kInitialText,
                                ConvertDialogToPixels(wxPoint(96, 26)),
                                ConvertDialogToPixels(wxSize(25, 11)), wxST_NO_AUTORESIZE);
  m_pBar = new wxGauge(this, ids::kBar, 100, ConvertDialogToPixels(wxPoint(7, 43)),
                       ConvertDialogToPixels(wxSize(196, 16)));
  // Esc must not end the window, and neither may the window manager's close.
  SetEscapeId(wxID_NONE);
  Bind(wxEVT_CLOSE_WINDOW, [](wxCloseEvent& event) {
    if (event.CanVeto()) event.Veto();
  });
  ShowPosition();
  SetTitle("Wait...");
  Show();
}

void CProgressDlg::SetRange(long long lower, long long upper) {
  m_counter.SetRange(lower, upper);
  ShowPosition();
}

void CProgressDlg::SetStep(long long step) { m_counter.SetStep(step); }

void CProgressDlg::SetText(const std::string& text) {
  m_pTextLine->SetLabel(wxString::FromUTF8(text));
}

void CProgressDlg::Place(int loaderCount, int slot) {
  const wxSize size = GetSize();
  const wxSize screen = wxGetDisplaySize();
  const WindowPlace place =
      ProgressWindowPlace(size.x, size.y, screen.x, screen.y, loaderCount, slot);
  Move(place.left, place.top);
  Refresh();
}

void CProgressDlg::StepIt() {
  // The transfer blocks this thread between steps: this is where the window repaints.
  if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) loop->Yield(true);
  const bool changed = m_counter.Step();
  ShowPosition();
  if (changed) m_pPercent->SetLabel(m_counter.PercentText());
}

// The gauge counts from 0; the counter's range may start anywhere.
void CProgressDlg::ShowPosition() {
  const long long span = m_counter.Upper() - m_counter.Lower();
  const int range = span > 0 ? static_cast<int>(span) : 1;
  if (m_pBar->GetRange() != range) m_pBar->SetRange(range);
  m_pBar->SetValue(static_cast<int>(m_counter.Position() - m_counter.Lower()));
}

bool ProgressWindows::Create() {
  Destroy();
  if (m_pOwner != nullptr && m_pOwner->IsEnabled()) {
    m_pOwner->Disable();
    m_bOwnerDisabled = true;
  }
  m_pWindow = new CProgressDlg(m_pOwner);
  if (!m_pWindow->IsShown()) {
    Destroy();
    return false;
  }
  return true;
}

void ProgressWindows::SetTitle(const std::string& title) {
  if (m_pWindow) m_pWindow->SetTitle(wxString::FromUTF8(title));
}

void ProgressWindows::Place(int loaderCount, int slot) {
  if (m_pWindow) m_pWindow->Place(loaderCount, slot);
}

void ProgressWindows::SetStep(int step) {
  if (m_pWindow) m_pWindow->SetStep(step);
}

void ProgressWindows::SetRange(int lower, int upper) {
  if (m_pWindow) m_pWindow->SetRange(lower, upper);
}

void ProgressWindows::SetText(const std::string& text) {
  if (m_pWindow) m_pWindow->SetText(text);
}

void ProgressWindows::Step() {
  if (m_pWindow) m_pWindow->StepIt();
}

void ProgressWindows::Destroy() {
  if (m_bOwnerDisabled && m_pOwner != nullptr) m_pOwner->Enable();
  m_bOwnerDisabled = false;
  if (m_pWindow) {
    // A destroyed window goes only once the loop is idle, which it is not while the transfer
    // runs: hide it now and let the display see that.
    m_pWindow->Hide();
    m_pWindow->Destroy();
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) loop->Yield(true);
  }
  m_pWindow = nullptr;
}

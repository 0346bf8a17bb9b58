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
  textLine_ =
      new wxStaticText(this, ids::kTextLine, wxEmptyString, ConvertDialogToPixels(wxPoint(7, 7)),
                       ConvertDialogToPixels(wxSize(195, 12)), wxST_NO_AUTORESIZE);
  percent_ = new wxStaticText(this, ids::kPercent, ProgressCounter::kInitialText,
                              ConvertDialogToPixels(wxPoint(96, 26)),
                              ConvertDialogToPixels(wxSize(25, 11)), wxST_NO_AUTORESIZE);
  bar_ = new wxGauge(this, ids::kBar, 100, ConvertDialogToPixels(wxPoint(7, 43)),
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
  counter_.SetRange(lower, upper);
  ShowPosition();
}

void CProgressDlg::SetStep(long long step) { counter_.SetStep(step); }

void CProgressDlg::SetText(const std::string& text) {
  textLine_->SetLabel(wxString::FromUTF8(text));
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
  const bool changed = counter_.Step();
  ShowPosition();
  if (changed) percent_->SetLabel(counter_.PercentText());
}

// The gauge counts from 0; the counter's range may start anywhere.
void CProgressDlg::ShowPosition() {
  const long long span = counter_.Upper() - counter_.Lower();
  const int range = span > 0 ? static_cast<int>(span) : 1;
  if (bar_->GetRange() != range) bar_->SetRange(range);
  bar_->SetValue(static_cast<int>(counter_.Position() - counter_.Lower()));
}

bool ProgressWindows::Create() {
  Destroy();
  if (owner_ != nullptr && owner_->IsEnabled()) {
    owner_->Disable();
    ownerDisabled_ = true;
  }
  window_ = new CProgressDlg(owner_);
  if (!window_->IsShown()) {
    Destroy();
    return false;
  }
  return true;
}

void ProgressWindows::SetTitle(const std::string& title) {
  if (window_) window_->SetTitle(wxString::FromUTF8(title));
}

void ProgressWindows::Place(int loaderCount, int slot) {
  if (window_) window_->Place(loaderCount, slot);
}

void ProgressWindows::SetStep(int step) {
  if (window_) window_->SetStep(step);
}

void ProgressWindows::SetRange(int lower, int upper) {
  if (window_) window_->SetRange(lower, upper);
}

void ProgressWindows::SetText(const std::string& text) {
  if (window_) window_->SetText(text);
}

void ProgressWindows::Step() {
  if (window_) window_->StepIt();
}

void ProgressWindows::Destroy() {
  if (ownerDisabled_ && owner_ != nullptr) owner_->Enable();
  ownerDisabled_ = false;
  if (window_) {
    // A destroyed window goes only once the loop is idle, which it is not while the transfer
    // runs: hide it now and let the display see that.
    window_->Hide();
    window_->Destroy();
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) loop->Yield(true);
  }
  window_ = nullptr;
}

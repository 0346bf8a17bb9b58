// CProgressDlg: the loader's progress window (the phone's address in its title, a text line,
// the percentage and a bar), and ProgressWindows, which opens and closes it for the transfer.
// The window cannot be closed by the user and ignores Esc; it handles waiting window events
// only when the transfer advances it by one step. UI thread only.
#pragma once
#include <wx/dialog.h>

#include "loader/progress_rules.h"
#include "loader/transfer_progress.h"

class wxGauge;
class wxStaticText;

namespace progress_dlg {
inline constexpr int kDialogId = 129;
inline constexpr int kBar = 1000;
inline constexpr int kTextLine = 1001;
inline constexpr int kPercent = 1002;
}  // namespace progress_dlg

class CProgressDlg : public wxDialog {
 public:
  // A shown modeless window, titled "Wait...", its bar at 0 of 0 ... 100 in steps of 1.
  explicit CProgressDlg(wxWindow* owner);

  void SetRange(long long lower, long long upper);
  void SetStep(long long step);
  void SetText(const std::string& text);
  // Places the window among the windows of loaderCount loaders on the screen.
  void Place(int loaderCount, int slot);
  // Handles the events that are waiting, advances the bar and shows its new percentage.
  void StepIt();

  const ProgressCounter& Counter() const { return counter_; }

 private:
  void ShowPosition();

  ProgressCounter counter_;
  wxStaticText* textLine_;
  wxStaticText* percent_;
  wxGauge* bar_;
};

// The transfer's side: the window exists from Create to Destroy, and its owner (the loader's
// main dialog) is disabled in that time.
class ProgressWindows : public TransferProgress {
 public:
  explicit ProgressWindows(wxWindow* owner) : owner_(owner) {}
  ~ProgressWindows() override { Destroy(); }

  bool Create() override;
  void SetTitle(const std::string& title) override;
  void Place(int loaderCount, int slot) override;
  void SetStep(int step) override;
  void SetRange(int lower, int upper) override;
  void SetText(const std::string& text) override;
  void Step() override;
  void Destroy() override;

  CProgressDlg* Window() const { return window_; }

 private:
  wxWindow* owner_;
  CProgressDlg* window_ = nullptr;
  bool ownerDisabled_ = false;
};

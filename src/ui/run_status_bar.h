// CRunStatusBar: the main window's status bar: the run's progress (then the last run's
// outcome), why the selected row's last update failed, and the Stop button. It only shows what
// RunWatch decided. UI thread.
#pragma once
#include <wx/statusbr.h>

#include <string>

#include "app/main_window_rules.h"

class wxButton;

class CRunStatusBar : public wxStatusBar {
 public:
  // The Stop button sends the command stopCommandId to the parent frame.
  CRunStatusBar(wxWindow* parent, int stopCommandId);

  // The Stop button shows while a run goes on, enabled as the Stop command is.
  void ShowRun(const std::string& runText, const std::string& reasonText, RunActivity activity);
  wxButton& StopButton() { return *stopButton_; }

 protected:
  void DoUpdateStatusText(int field) override;

 private:
  void LayOutFields();
  void PlaceStopButton();
  void OnSize(wxSizeEvent& event);

  wxButton* stopButton_;
  std::string runText_;
  std::string reasonText_;
  int runWidth_ = 0;  // the widths the fields were given last (wx's: -1 takes the rest)
  int reasonWidth_ = 0;
};

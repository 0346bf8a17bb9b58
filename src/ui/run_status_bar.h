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
  wxButton& StopButton() { return *m_pStop; }

 protected:
  void DoUpdateStatusText(int field) override;

 private:
  void LayOutFields();
  void PlaceStopButton();
  void OnSize(wxSizeEvent& event);

  wxButton* m_pStop;
  std::string m_strRun;
  std::string m_strReason;
  int m_nRunWidth = 0;  // the widths the fields were given last (wx's: -1 takes the rest)
  int m_nReasonWidth = 0;
};

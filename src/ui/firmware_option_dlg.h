// CFirmwareOptionDlg: the Update Firmware Option dialog (template 132). It moves the number of
// update threads and the chosen image between its widgets and FirmwareOptions, which holds
// every rule. UI thread.
#pragma once
#include <wx/dialog.h>

class FirmwareOptions;
class wxButton;
class wxTextCtrl;

class CFirmwareOptionDlg : public wxDialog {
 public:
  CFirmwareOptionDlg(wxWindow* parent, FirmwareOptions& options);

 private:
  void OnOpenFirmware(wxCommandEvent& event);
  void OnButtonOk(wxCommandEvent& event);
  void ShowOptionStates();

  FirmwareOptions& m_options;
  wxTextCtrl* m_pFirmwarePath;
  wxTextCtrl* m_pUpdateThreads;
  wxButton* m_pOk;
};

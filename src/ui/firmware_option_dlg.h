// CFirmwareOptionDlg: the Update Firmware Option dialog (template 132). It moves the number of
// update threads and the chosen image between its widgets and FirmwareOptions, which holds
// every rule. UI thread.
#pragma once
#include <wx/dialog.h>

class FirmwareOptions;
class WxUiHost;
class wxButton;
class wxTextCtrl;

class CFirmwareOptionDlg : public wxDialog {
 public:
  // host shows the image's chooser.
  CFirmwareOptionDlg(wxWindow* parent, FirmwareOptions& options, WxUiHost& host);

 private:
  void OnOpenFirmware(wxCommandEvent& event);
  void OnButtonOk(wxCommandEvent& event);
  void ShowOptionStates();

  FirmwareOptions& options_;
  WxUiHost& host_;
  wxTextCtrl* firmwarePath_;
  wxTextCtrl* updateThreads_;
  wxButton* ok_;
};

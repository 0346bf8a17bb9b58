// CUpdateSettingDlg: the Update Setting Option dialog (131). It moves the check boxes, the
// address file's path and the number of phones updated at once between its widgets and
// UpdateSettingOptions, which holds every rule. UI thread.
#pragma once
#include <wx/dialog.h>

class UpdateSettingOptions;
class wxCheckBox;
class wxSpinCtrl;
class wxTextCtrl;

namespace update_setting_dlg {
inline constexpr int kPhonesAtOnce = 1016;  // spin field: phones updated at once, 1 to 20
}

class CUpdateSettingDlg : public wxDialog {
 public:
  CUpdateSettingDlg(wxWindow* parent, UpdateSettingOptions& options);

 private:
  void OnOpenAddressFile(wxCommandEvent& event);
  void OnButtonOk(wxCommandEvent& event);
  void OnCharHook(wxKeyEvent& event);
  void ShowOptionStates();

  UpdateSettingOptions& m_options;
  wxCheckBox* m_pUpdateConfig;
  wxCheckBox* m_pUpdatePhoneBook;
  wxCheckBox* m_pUpdateFdb;
  wxTextCtrl* m_pAddressPath;
  wxSpinCtrl* m_pPhonesAtOnce;
};

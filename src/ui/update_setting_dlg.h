// CUpdateSettingDlg: the Update Setting Option dialog (131). It moves the check boxes and the
// address file's path between its widgets and UpdateSettingOptions, which holds every rule.
// UI thread.
#pragma once
#include <wx/dialog.h>

class UpdateSettingOptions;
class wxCheckBox;
class wxTextCtrl;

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
};

// CUpdateSettingDlg: the Update Setting Option dialog (131), and the Compare with Phones window
// that asks for the same parts. It moves the check boxes, the address file's path and the
// number of phones handled at once between its widgets and UpdateSettingOptions, which holds
// every rule. UI thread.
#pragma once
#include <wx/dialog.h>

class UpdateSettingOptions;
class WxUiHost;
class wxCheckBox;
class wxSpinCtrl;
class wxTextCtrl;

namespace update_setting_dlg {
inline constexpr int kPhonesAtOnce = 1016;    // spin field: phones updated at once, 1 to 100
inline constexpr int kSkipUnchanged = 1017;   // check box "Skip phones already in line"
inline constexpr int kStopAtPhoneBox = 1018;  // check box "Stop at each phone's error box"
}  // namespace update_setting_dlg

// What the dialog asks for: a setting run, or a compare (which writes nothing).
enum class SettingDialogKind { kUpdate, kCompare };

class CUpdateSettingDlg : public wxDialog {
 public:
  // host shows the address file's chooser.
  CUpdateSettingDlg(wxWindow* parent, UpdateSettingOptions& options, WxUiHost& host,
                    SettingDialogKind kind = SettingDialogKind::kUpdate);

 private:
  void OnOpenAddressFile(wxCommandEvent& event);
  void OnButtonOk(wxCommandEvent& event);
  void OnCharHook(wxKeyEvent& event);
  void ShowOptionStates();

  UpdateSettingOptions& options_;
  WxUiHost& host_;
  wxCheckBox* updateConfig_;
  wxCheckBox* updatePhoneBook_;
  wxCheckBox* updateFdb_;
  wxTextCtrl* addressPath_;
  wxSpinCtrl* phonesAtOnce_;
  wxCheckBox* skipUnchanged_ = nullptr;  // a compare writes nothing: none
  wxCheckBox* stopAtPhoneBox_;
};

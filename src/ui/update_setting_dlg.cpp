/*
 * Builds one modal dialog for two uses: a compare gets its own title and label and no skip box.
 * The phone count and the last two boxes start from options_, and OnButtonOk writes them back, so
 * Cancel drops edits to them. The address file takes another path: OnOpenAddressFile hands the
 * choice to options_ at once, and ShowOptionStates then shows what options_ made of it. Cancel
 * does not undo that choice.
 */
#include "ui/update_setting_dlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "push/update_setting_options.h"
#include "sheets/sheet_source.h"
#include "ui/display_text.h"
#include "ui/wx_ui_host.h"

namespace setting_ids = update_setting_dlg;

// options and host are kept as references, so both must outlive the dialog.
CUpdateSettingDlg::CUpdateSettingDlg(wxWindow* parent, UpdateSettingOptions& options,
                                     WxUiHost& host, SettingDialogKind kind)
    : wxDialog(
          parent, setting_ids::kDialogId,
          kind == SettingDialogKind::kCompare ? "Compare with Phones" : "Update Setting Option"),
      options_(options),
      host_(host) {
  const bool compare = kind == SettingDialogKind::kCompare;
  auto* group = new wxStaticBoxSizer(wxVERTICAL, this);
  // The grouped controls are children of the static box, as wxWidgets advises for a
  // wxStaticBoxSizer; OK and Cancel lie outside it and belong to the dialog.
  wxStaticBox* box = group->GetStaticBox();
  // Dialog units follow the dialog's font, so the spacing grows with the text.
  const int gap = ConvertDialogToPixels(wxSize(4, 4)).x;

  updateConfig_ = new wxCheckBox(box, setting_ids::kUpdateConfig, "Update PhoneConfig");
  updatePhoneBook_ = new wxCheckBox(box, setting_ids::kUpdatePhoneBook, "Update Address PhoneBook");
  updateFdb_ = new wxCheckBox(box, setting_ids::kUpdateFdb, "Update FDB");
  // Read-only: the path changes only through the chooser, so the field can't differ from what
  // options_ holds.
  addressPath_ = new wxTextCtrl(box, setting_ids::kAddressPath, wxEmptyString, wxDefaultPosition,
                                ConvertDialogToPixels(wxSize(160, -1)), wxTE_READONLY);
  auto* open = new wxButton(box, setting_ids::kOpenAddressFile, "Open Address CSV File");

  group->Add(updateConfig_, 0, wxALL, gap);
  group->Add(updatePhoneBook_, 0, wxLEFT | wxRIGHT | wxBOTTOM, gap);
  group->Add(updateFdb_, 0, wxLEFT | wxRIGHT | wxBOTTOM, gap);
  auto* fileRow = new wxBoxSizer(wxHORIZONTAL);
  fileRow->Add(addressPath_, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
  fileRow->Add(open, 0, wxALIGN_CENTER_VERTICAL);
  group->Add(fileRow, 0, wxEXPAND | wxALL, gap);

  auto* atOnceRow = new wxBoxSizer(wxHORIZONTAL);
  phonesAtOnce_ =
      new wxSpinCtrl(box, setting_ids::kPhonesAtOnce, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                     wxSP_ARROW_KEYS, UpdateSettingOptions::kMinPhonesAtOnce,
                     UpdateSettingOptions::kMaxPhonesAtOnce, options_.PhonesAtOnce());
  // The range the field takes, in the bracket the firmware dialog uses for its own.
  const wxString range =
      wxString::Format(" at once [%d~%d]:", UpdateSettingOptions::kMinPhonesAtOnce,
                       UpdateSettingOptions::kMaxPhonesAtOnce);
  atOnceRow->Add(
      new wxStaticText(box, wxID_ANY, (compare ? "Phones read" : "Phones updated") + range), 0,
      wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
  atOnceRow->Add(phonesAtOnce_, 0, wxALIGN_CENTER_VERTICAL);
  group->Add(atOnceRow, 0, wxLEFT | wxRIGHT | wxBOTTOM, gap);
  // In a compare skipUnchanged_ stays null, which OnButtonOk tests before it reads the box.
  if (!compare) {
    skipUnchanged_ = new wxCheckBox(box, setting_ids::kSkipUnchanged, "S&kip phones already in line");
    skipUnchanged_->SetValue(options_.nSkipUnchanged != 0);
    group->Add(skipUnchanged_, 0, wxLEFT | wxRIGHT | wxBOTTOM, gap);
  }
  stopAtPhoneBox_ = new wxCheckBox(box, setting_ids::kStopAtPhoneBox, "S&top at each phone's error box");
  stopAtPhoneBox_->SetValue(options_.nStopAtPhoneBox != 0);
  stopAtPhoneBox_->SetToolTip(
      "Off: a phone's error goes into the problems list under the phones, naming the phone, "
      "and the run goes on");
  group->Add(stopAtPhoneBox_, 0, wxLEFT | wxRIGHT | wxBOTTOM, gap);

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->AddStretchSpacer();
  buttons->Add(new wxButton(this, setting_ids::kOk, "&OK"), 0, wxRIGHT, gap);
  // Control 2 is the dialog's Cancel, so that Esc ends it the way GTK users expect.
  buttons->Add(new wxButton(this, wxID_CANCEL, "&Cancel"), 0);

  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(group, 1, wxEXPAND | wxALL, 2 * gap);
  top->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 2 * gap);
  SetSizerAndFit(top);

  // No default button: Enter must not end the dialog.
  SetDefaultItem(nullptr);
  ShowOptionStates();

  Bind(wxEVT_BUTTON, &CUpdateSettingDlg::OnOpenAddressFile, this, setting_ids::kOpenAddressFile);
  Bind(wxEVT_BUTTON, &CUpdateSettingDlg::OnButtonOk, this, setting_ids::kOk);
  // The hook sees a key before the focused control does, so Enter can be held back wherever the
  // focus is.
  Bind(wxEVT_CHAR_HOOK, &CUpdateSettingDlg::OnCharHook, this);
  CentreOnParent();
}

// Runs at construction and again after the chooser, since a new address file can change which
// boxes are enabled. It leaves the ticks alone.
void CUpdateSettingDlg::ShowOptionStates() {
  updatePhoneBook_->Enable(options_.IsPhoneBookEnabled());
  updateFdb_->Enable(options_.IsFdbEnabled());
  // ChangeValue, unlike SetValue, sends no text event.
  addressPath_->ChangeValue(PathText(options_.AddressPath()));
  // With the insertion point at the end, a path too long for the field shows its file name rather
  // than its first folders.
  addressPath_->SetInsertionPointEnd();
}

void CUpdateSettingDlg::OnOpenAddressFile(wxCommandEvent&) {
  // The chooser starts with the file chosen last.
  options_.OnAddressFileChosen(
      host_.ChooseOpenFile(UpdateSettingOptions::ProposedAddressFile(), kSheetFileFilter, "*.csv"));
  // Read back from options_ and not from the chooser's result, so a cancelled chooser needs no
  // case of its own here.
  ShowOptionStates();
}

void CUpdateSettingDlg::OnButtonOk(wxCommandEvent&) {
  // A box that a later load disabled keeps its tick, and its value counts.
  options_.nUpdateConfig = updateConfig_->GetValue() ? 1 : 0;
  options_.nUpdateFdb = updateFdb_->GetValue() ? 1 : 0;
  options_.nUpdatePhoneBook = updatePhoneBook_->GetValue() ? 1 : 0;
  // The three update ticks are stored before this call. When it returns false the dialog stays
  // open, and the phone count and the remaining boxes are not yet written.
  if (!options_.OnButtonOk()) return;
  options_.SetPhonesAtOnce(phonesAtOnce_->GetValue());
  // A compare has no such box, so the stored skip setting is left as it was.
  if (skipUnchanged_ != nullptr) {
    options_.nSkipUnchanged = skipUnchanged_->GetValue() ? 1 : 0;
    options_.RememberSkipUnchanged();
  }
  options_.nStopAtPhoneBox = stopAtPhoneBox_->GetValue() ? 1 : 0;
  options_.RememberStopAtPhoneBox();
  EndModal(wxID_OK);
}

// A key goes on to its usual handling only if the event is skipped. Enter in the spin field is
// swallowed here and the dialog stays open; Enter on a focused Cancel button is passed on and
// presses it.
void CUpdateSettingDlg::OnCharHook(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
    // Enter presses a focused push button and does nothing else. (dynamic_cast: wxDynamicCast
    // casts down to the class before it checks, which is undefined for any other window.)
    if (dynamic_cast<wxButton*>(FindFocus()) != nullptr) event.Skip();
    return;
  }
  // Other keys must pass, or typing, Tab and Esc would stop working in the dialog.
  event.Skip();
}

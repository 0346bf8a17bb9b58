/*
 * Lets the user pick a firmware image and a thread count, with the FirmwareOptions passed in
 * holding the state. ShowOptionStates copies the path and the OK button's state from it to the
 * widgets, at construction and after each use of the chooser. OK hands the typed count back, and
 * the dialog ends with wxID_OK only if that is accepted. The options and the host are held by
 * reference, so both must outlive the dialog.
 */
#include "ui/firmware_option_dlg.h"

#include <wx/button.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "firmware/firmware_options.h"
#include "ui/display_text.h"
#include "ui/wx_ui_host.h"

namespace firmware_ids = firmware_option_dlg;

CFirmwareOptionDlg::CFirmwareOptionDlg(wxWindow* parent, FirmwareOptions& options, WxUiHost& host)
    : wxDialog(parent, firmware_ids::kDialogId, "Update Firmware Option"), options_(options), host_(host) {
  // The template's places, in dialog units of this dialog's font.
  auto at = [this](int x, int y) { return ConvertDialogToPixels(wxPoint(x, y)); };
  auto size = [this](int w, int h) { return ConvertDialogToPixels(wxSize(w, h)); };

  // Template order, which is also the tab order; the group box comes last so it stays behind.
  auto* open = new wxButton(this, firmware_ids::kOpenFirmware, "Open &Firmware", at(159, 12), size(57, 13));
  updateThreads_ =
      new wxTextCtrl(this, firmware_ids::kUpdateThreads, std::to_string(options_.nUpdateThreads),
                     at(159, 51), size(57, 14));
  // Needs no handler here: wxDialog itself ends the dialog for wxID_CANCEL.
  new wxButton(this, wxID_CANCEL, "&Cancel", at(121, 77), size(50, 14));
  ok_ = new wxButton(this, wxID_OK, "&OK", at(56, 77), size(50, 14));
  new wxStaticText(this, wxID_ANY, "Firmware path:", at(11, 15), size(96, 10));
  firmwarePath_ = new wxTextCtrl(this, firmware_ids::kFirmwarePath, wxEmptyString, at(11, 31), size(205, 13),
                                 wxTE_READONLY);
  new wxStaticText(this, wxID_ANY, "The &number of update threads[1~20]:", at(11, 53),
                   size(141, 8));
  auto* group = new wxStaticBox(this, wxID_ANY, wxEmptyString, at(7, 2), size(214, 69));
  group->Lower();
  SetClientSize(size(227, 98));

  ok_->SetDefault();
  ShowOptionStates();
  open->SetFocus();

  Bind(wxEVT_BUTTON, &CFirmwareOptionDlg::OnOpenFirmware, this, firmware_ids::kOpenFirmware);
  Bind(wxEVT_BUTTON, &CFirmwareOptionDlg::OnButtonOk, this, wxID_OK);
  CentreOnParent();
}

// Leaves the thread count alone, so a number already typed survives the choice of an image.
void CFirmwareOptionDlg::ShowOptionStates() {
  firmwarePath_->ChangeValue(PathText(options_.FirmwarePath()));
  firmwarePath_->SetInsertionPointEnd();
  ok_->Enable(options_.IsOkEnabled());
}

void CFirmwareOptionDlg::OnOpenFirmware(wxCommandEvent&) {
  // The chooser's result is passed on even after a cancel, so FirmwareOptions decides what that
  // means.
  options_.OnFirmwareChosen(host_.ChooseOpenFile(FirmwareOptions::ProposedFirmwareFile(),
                                                 kFirmwareChooserFilter, "*.bin"));
  ShowOptionStates();
}

void CFirmwareOptionDlg::OnButtonOk(wxCommandEvent&) {
  // The event is not skipped, so wxDialog's own OK handling cannot close the dialog on a refused
  // count.
  if (options_.OnButtonOk(updateThreads_->GetValue().ToStdString())) {
    EndModal(wxID_OK);
    return;
  }
  updateThreads_->SetFocus();
  updateThreads_->SelectAll();
}

/*
 * Shows the loader's messages as modal boxes and runs the whole job from a dialog that merely owns
 * the progress window. RunInitialisation blocks until the job is over, and the caller destroys the
 * dialog afterwards.
 */
#include "loader/ui/loader_dlg.h"

#include <wx/button.h>
#include <wx/icon.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
// after msgdlg.h, which declares its base
#include <wx/generic/msgdlgg.h>

#include "loader/loader_program.h"
#include "loader/ui/loadmule_icon.xpm"

PendingAnswer LoaderMessageHost::Ask(Question question) {
  long flags = wxOK | wxICON_NONE;
  if (question.style == MessageStyle::kInformation) flags = wxOK | wxICON_INFORMATION;
  if (question.style == MessageStyle::kError) flags = wxOK | wxICON_ERROR;
  // The generic box draws the style's icon; GTK's own shows none.
  wxGenericMessageDialog box(nullptr, wxString::FromUTF8(DefaultBoxText(question)), "Loadmule",
                             flags);
  // The return value is ignored: OK is the only button, so closing the box counts as OK too.
  box.ShowModal();
  return PendingAnswer::Given(MessageAnswer::kOk, AnsweredBy::kUser);
}

CLoaderDlg::CLoaderDlg() : wxDialog(nullptr, loader_dlg::kDialogId, "Loadmule"), progress_(this) {
  const wxIcon icon(loadmule_icon_xpm);
  SetIcon(icon);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->AddStretchSpacer();
  buttons->Add(new wxButton(this, wxID_OK, "OK"), 0, wxALL, ConvertDialogToPixels(wxSize(4, 4)).x);
  buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxALL,
               ConvertDialogToPixels(wxSize(4, 4)).x);
  SetSizer(buttons);
  // Given in dialog units, so the size follows the dialog's font.
  SetClientSize(ConvertDialogToPixels(wxSize(261, 59)));
}

void CLoaderDlg::RunInitialisation(const std::vector<std::string>& arguments, UiHost& host,
                                   TransferTiming timing) {
  RunLoaderDialog(arguments, host, progress_, std::move(timing));
  // Reached on every result, even when a message was shown and no transfer ran.
  progress_.Destroy();
}

#include "ui/about_dlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/strconv.h>
#include <wx/textctrl.h>

#include "ui/app_icon.h"
#include "ui/help_text.h"

CAboutDlg::CAboutDlg(wxWindow* parent) : wxDialog(parent, 100, "About Telvira") {
  auto* texts = new wxBoxSizer(wxVERTICAL);
  texts->Add(new wxStaticText(this, wxID_ANY, "Telvira version 2.2"), 0, wxBOTTOM, 6);
  texts->Add(new wxStaticText(this, wxID_ANY, "Copyright (C) Brenmark"), 0);

  auto* ok = new wxButton(this, wxID_OK, "OK");
  ok->SetDefault();

  auto* row = new wxBoxSizer(wxHORIZONTAL);
  wxIcon icon = TelviraIcon();
  row->Add(new wxStaticBitmap(this, wxID_ANY, icon), 0, wxALL, 10);
  row->Add(texts, 1, wxTOP | wxBOTTOM | wxRIGHT, 10);
  row->Add(ok, 0, wxALL, 10);
  SetSizerAndFit(row);
  CentreOnParent();
}

CHelpDlg::CHelpDlg(wxWindow* parent)
    : wxDialog(parent, 133, "Telvira Help", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER) {
  // The text is kept in code page 932; a system without that conversion shows an empty edit.
  wxCSConv cp932("CP932");
  wxString text(reinterpret_cast<const char*>(kHelpText), cp932, kHelpTextSize);
  auto* edit = new wxTextCtrl(this, kHelpEditId, text, wxDefaultPosition,
                              ConvertDialogToPixels(wxSize(306, 146)),
                              wxTE_MULTILINE | wxTE_READONLY | wxHSCROLL | wxBORDER_SUNKEN);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(edit, 1, wxEXPAND | wxALL, ConvertDialogToPixels(wxSize(7, 7)).x);
  SetSizerAndFit(sizer);
  // The window has no buttons; Esc, like the close box, ends it.
  Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_ESCAPE)
      EndModal(wxID_CANCEL);
    else
      event.Skip();
  });
  CentreOnParent();
}

#include "ui/about_dlg.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/display.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/strconv.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "app/help_language.h"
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

namespace {
// The text of one help resource as the edit control wants it. The Japanese text is kept in
// code page 932; a system without that conversion shows an empty edit.
wxString HelpText(HelpLanguage language) {
  if (language == HelpLanguage::kJapanese)
    return wxString(reinterpret_cast<const char*>(kHelpText), wxCSConv("CP932"), kHelpTextSize);
  return wxString::FromUTF8(reinterpret_cast<const char*>(kHelpTextEn), kHelpTextEnSize);
}

// The choice's entries, in the order of the languages.
constexpr HelpLanguage kLanguages[] = {HelpLanguage::kEnglish, HelpLanguage::kJapanese};
}  // namespace

CHelpDlg::CHelpDlg(wxWindow* parent)
    : wxDialog(parent, 133, "Telvira Help", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER) {
  const int margin = ConvertDialogToPixels(wxSize(7, 7)).x;
  auto* language = new wxChoice(this, kHelpLanguageId);
  language->Append("English");
  language->Append(wxString::FromUTF8("\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"));  // Japanese
  const HelpLanguage shown = ChosenHelpLanguage();
  language->SetSelection(shown == HelpLanguage::kJapanese ? 1 : 0);

  // Long lines wrap: the guide reads without a sideways scroll at any width.
  auto* edit = new wxTextCtrl(this, kHelpEditId, HelpText(shown), wxDefaultPosition, ReadableSize(),
                              wxTE_MULTILINE | wxTE_READONLY | wxTE_BESTWRAP | wxBORDER_SUNKEN);
  language->Bind(wxEVT_CHOICE, [edit](wxCommandEvent& event) {
    const HelpLanguage chosen = kLanguages[event.GetSelection() == 1 ? 1 : 0];
    RememberHelpLanguage(chosen);
    edit->ChangeValue(HelpText(chosen));
  });

  auto* top = new wxBoxSizer(wxHORIZONTAL);
  top->Add(new wxStaticText(this, wxID_ANY, "Language:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT,
           margin);
  top->Add(language, 0);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(top, 0, wxLEFT | wxRIGHT | wxTOP, margin);
  sizer->Add(edit, 1, wxEXPAND | wxALL, margin);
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

wxSize CHelpDlg::ReadableSize() const {
  // About 100 characters by 30 lines of the dialog font, no more than most of the screen.
  const wxSize character(GetCharWidth(), GetCharHeight());
  const wxRect screen = wxDisplay(GetParent() ? GetParent() : this).GetClientArea();
  const wxSize wanted(character.x * 100, character.y * 30);
  const wxSize least = ConvertDialogToPixels(wxSize(306, 146));
  return wxSize(std::max(least.x, std::min(wanted.x, screen.width * 8 / 10)),
                std::max(least.y, std::min(wanted.y, screen.height * 7 / 10)));
}

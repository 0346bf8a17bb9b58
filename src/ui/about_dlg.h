// CAboutDlg: the About window (Help > About). CHelpDlg: the Help window with the user guide
// (Help > Help). Both modal, owned by the main window. UI thread.
#pragma once
#include <wx/dialog.h>

class CAboutDlg : public wxDialog {
 public:
  explicit CAboutDlg(wxWindow* parent);
};

inline constexpr int kHelpEditId = 1021;
// The choice of the guide's language above the edit.
inline constexpr int kHelpLanguageId = 1022;

class CHelpDlg : public wxDialog {
 public:
  explicit CHelpDlg(wxWindow* parent);

 private:
  // The edit's first size: the guide's lines readable without resizing, within the screen.
  wxSize ReadableSize() const;
};

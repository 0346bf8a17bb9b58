// CAboutDlg: the About window (Help > About). CHelpDlg: the Help window with the user guide
// (Help > Help). Both modal, owned by the main window. UI thread.
#pragma once
#include <wx/dialog.h>

class CAboutDlg : public wxDialog {
 public:
  explicit CAboutDlg(wxWindow* parent);
};

inline constexpr int kHelpEditId = 1021;

class CHelpDlg : public wxDialog {
 public:
  explicit CHelpDlg(wxWindow* parent);
};

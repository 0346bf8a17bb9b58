// CLoaderDlg: Loadmule's main dialog, which is never shown: its initialisation does the whole
// work (command-line check, transfer with the progress window, state log) and then closes it.
// LoaderMessageHost: the loader's message boxes. UI thread.
#pragma once
#include <wx/dialog.h>

#include <string>
#include <vector>

#include "loader/firmware_transfer.h"
#include "loader/ui/progress_dlg.h"
#include "platform/ui_host.h"

namespace loader_dlg {
inline constexpr int kDialogId = 102;
}

// Message boxes of the loader (caption "Loadmule"), owned by no window: the main dialog is
// never shown.
class LoaderMessageHost : public UiHost {
 public:
  // Shows the box at once, on the asking (UI) thread.
  PendingAnswer Ask(Question question) override;
};

class CLoaderDlg : public wxDialog {
 public:
  CLoaderDlg();

  // The dialog's initialisation: all of the loader's work, given the arguments after the
  // program name; the dialog is closed when it returns.
  void RunInitialisation(const std::vector<std::string>& arguments, UiHost& host,
                         TransferTiming timing = {});

  ProgressWindows& Progress() { return progress_; }

 private:
  ProgressWindows progress_;
};

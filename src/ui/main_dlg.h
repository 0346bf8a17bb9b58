// CMainDlg: Telvira's main window: the filter field and status choice above the phone table
// (1327), the problems list under it, menu bar 129, the context menu 134 and the commands.
// Everything here runs on the UI thread; workers reach the window only through its UiHost and
// the phone table's change notices.
#pragma once
#include <wx/frame.h>
#include <wx/timer.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/list_follow.h"
#include "app/run_base.h"
#include "app/run_watch.h"
#include "app/session.h"
#include "config/config_load.h"
#include "platform/stop_signals.h"
#include "window/load_problems.h"
#include "window/menu_states.h"
#include "window/run_rows.h"

class CPhoneListCtrl;
class CFrozenColumns;
class CProblemsPanel;
class wxChoice;
class wxSearchCtrl;
class wxStaticText;
class CRunStatusBar;
class WxUiHost;
class wxListEvent;
class wxMenu;
class wxMenuEvent;

class CMainDlg : public wxFrame {
 public:
  CMainDlg();
  ~CMainDlg() override;

  // The window's initialisation with the program's arguments. False when the window is not
  // to be shown ("/?" showed the build information): the caller destroys it.
  bool Init(const std::vector<std::string>& arguments);

  WxUiHost& Host() { return *host_; }
  CPhoneListCtrl& PhoneList() { return *phoneList_; }
  CRunStatusBar& RunStatusBar() { return *statusBar_; }
  wxSearchCtrl& FilterField() { return *filter_; }
  wxChoice& StatusChoice() { return *statusChoice_; }
  CProblemsPanel& ProblemsPanel() { return *problemsPanel_; }
  CFrozenColumns& FrozenColumns() { return *frozen_; }
  const ProblemList& Problems() const { return problems_; }
  // "12 of 40 phones shown"
  wxString ShownCountText() const;
  // What the status bar shows of the runs.
  const RunWatch& Watch() const { return watch_; }
  // The window's session: the loaded file, the phone table, the dialogs' last choices.
  Session& State() { return session_; }
  // A load runs, or its end has not reached the window yet (the table, its title and the
  // problems list are the last load's once this is false).
  bool Loading() const { return menus_.Loading(); }
  // The rows the last run command took, whether its dialog then ended with OK or not.
  const std::vector<int>& LastWorkList() const { return lastWorkList_; }

  // The run started last (nullptr before the first); its Result() is whole once it finished.
  const RunBase* LastRun() const { return run_.get(); }

  // Chooses from a shown popup menu; tests replace it to pick an entry without a menu loop.
  // Returns the chosen entry's wx id (see command_ids.h), or wxID_NONE.
  std::function<int(wxMenu& menu, const wxPoint& where)> choosePopupCommand;
  // Opens a file in the desktop's viewer (File > Open Update Log); tests replace it.
  std::function<void(const std::string& path)> openDocument;
  // The save-file dialog of Refresh from Phones..., proposing a path; tests replace it.
  std::function<std::optional<std::string>(const std::string& proposed)> chooseSaveFile;

 private:
  void PlacePhoneList();
  void OnTableChanged(int row);
  // The view of the table was rebuilt or the rows changed: the count beside the filter.
  void ShowShownCount();
  void OnFilterText(wxCommandEvent& event);
  void OnStatusChoice(wxCommandEvent& event);
  void OnFocusFilter(wxCommandEvent& event);
  // A load has ended (posted from pass 2's thread): the problems list, the title, the recent
  // files and the update log to open.
  void OnLoadEnded();
  void ShowProblems();
  void OnPhoneProblem(const std::string& phone, const std::string& text);
  // A double click in the problems list: the row is shown (the filter cleared if it hid it)
  // and selected.
  void ChooseRow(int row);
  void ShowTitle(const std::string& configFileName);
  void ShowRecentFiles();
  void OnOpenRecent(wxCommandEvent& event);
  // File > Open and Open Recent may take a file: no run, no load going on.
  bool MayOpen() const;
  // Loads the chosen file; the load's end comes back through OnLoadEnded.
  void OpenFile(const std::string& path);
  // The load's progress (posted from its thread) in the status bar, until the load has ended.
  void ShowLoadProgress(LoadStep step, int percent);
  // The menu bar's commands as menus_ has them now.
  void ShowMenuStates();
  void OnOpenUpdateLog(wxCommandEvent& event);
  // Before a run's thread starts: its rows wait, its old boxes leave the problems list, and
  // the phones' boxes stop it or not as asked.
  void PrepareRun(const std::vector<int>& rows, bool stopAtPhoneBoxes);
  bool AskFirmwareConfirmation(const std::string& imagePath);
  // The one place where a run's events reach the window: list updates and the run's end.
  void DrainRunEvents();
  void OnRunStarted(int phones);
  void FollowStartedPhone(int row);
  // The status bar and the Stop command as the run watch sees them now.
  void ShowRunStatus();
  int SelectedRow() const;
  void OnListSelection(wxListEvent& event);
  void OnStopRun(wxCommandEvent& event);
  void OnMenuOpen(wxMenuEvent& event);
  void OnMenuClose(wxMenuEvent& event);
  // A close that cannot be refused (the session ends) while a run is active.
  void EndRunForForcedClose();
  // SIGTERM or SIGHUP: no one may be there to answer. Every box and dialog still up ends as
  // if cancelled, and none waits from now on; a run stops as Stop Run stops it and the window
  // closes once the run has ended (its results table, log and backups written); without a
  // run it closes as the user closing it would.
  void OnStopSignal();
  void OnSize(wxSizeEvent& event);
  void OnCharHook(wxKeyEvent& event);
  void OnClose(wxCloseEvent& event);
  void CloseNow();  // no load may be in pass 2
  void OnContextMenu(wxContextMenuEvent& event);
  void OnFileOpen(wxCommandEvent& event);
  void OnFileClose(wxCommandEvent& event);
  void OnExit(wxCommandEvent& event);
  void OnRunCommand(wxCommandEvent& event);
  void OnRestoreFromBackup(wxCommandEvent& event);
  void OnRefreshFromPhones(wxCommandEvent& event);
  void OnCreateTemplate(wxCommandEvent& event);
  void OnAbout(wxCommandEvent& event);
  void OnHelp(wxCommandEvent& event);

  Session session_;  // what the window's loads and runs share
  std::unique_ptr<WxUiHost> host_;
  CPhoneListCtrl* phoneList_ = nullptr;
  ConfigLoad load_{session_};
  std::unique_ptr<RunBase> run_;   // a setting or a firmware run
  std::vector<int> lastWorkList_;  // the rows the last run command took
  CRunStatusBar* statusBar_ = nullptr;
  wxSearchCtrl* filter_ = nullptr;
  wxChoice* statusChoice_ = nullptr;
  wxStaticText* shownCount_ = nullptr;
  CProblemsPanel* problemsPanel_ = nullptr;
  CFrozenColumns* frozen_ = nullptr;
  ProblemList problems_;
  wxTimer filterTimer_;      // the view follows the typed text once typing pauses
  bool viewStale_ = false;   // a run changed results the view's order or filter depends on
  std::string loadingFile_;  // the name of the file a load reads now; empty when none does
  std::string loadText_;     // the status bar's text while a load goes on
  std::string logPath_;      // what File > Open Update Log opens
  std::string pullPath_;     // the file the pull in progress writes
  std::vector<std::string> recentFiles_;
  WaitingRows waiting_{session_.phoneTable};
  RunWatch watch_;
  ListFollower follow_;
  MenuStanding menus_;     // what the load, File > Close and the run leave enabled
  wxTimer progressTimer_;  // the time shown in the status bar goes on between phones
  int tableListener_ = 0;
  int openMenus_ = 0;  // menus of the menu bar or popups now open
  bool opened_ = false;
  bool closeWhenLoadEnds_ = false;  // a close came while a load ran
  bool closeWhenRunEnds_ = false;   // a stop signal, or a close past the end-of-run box, came
  wxTimer stopSignalTimer_;         // the stop goes on once a dialog's loop has returned
  std::unique_ptr<StopSignals> stopSignals_;  // SIGTERM and SIGHUP, from Init on
};

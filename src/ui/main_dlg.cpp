#include "ui/main_dlg.h"

#include <wx/app.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/filedlg.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/srchctrl.h>
#include <wx/stattext.h>
#include <wx/thread.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <filesystem>

#include "app/chooser_filter.h"
#include "app/compare_run.h"
#include "app/firmware_run.h"
#include "app/main_window_life.h"
#include "app/main_window_rules.h"
#include "app/pull_commands.h"
#include "app/restore_run.h"
#include "app/run_commands.h"
#include "app/session.h"
#include "app/settings_warning.h"
#include "config/config_load.h"
#include "config/item_table.h"
#include "config/sheet_file.h"
#include "discovery/template_files.h"
#include "firmware/firmware_dispatcher.h"
#include "firmware/firmware_options.h"
#include "platform/build_info.h"
#include "platform/text_encoding.h"
#include "push/update_setting_options.h"
#include "ui/about_dlg.h"
#include "ui/app_icon.h"
#include "ui/command_ids.h"
#include "ui/display_text.h"
#include "ui/firmware_option_dlg.h"
#include "ui/frozen_columns.h"
#include "ui/main_menus.h"
#include "ui/main_window_geometry.h"
#include "ui/phone_list_ctrl.h"
#include "ui/phone_list_dlg.h"
#include "ui/problems_panel.h"
#include "ui/run_status_bar.h"
#include "ui/update_setting_dlg.h"
#include "ui/wx_ui_host.h"
#include "window/menu_states.h"
#include "window/recent_files.h"
#include "window/run_confirmations.h"
#include "window/run_rows.h"
#include "window/window_title.h"

namespace {
// The phone table keeps this margin to every side of the client area.
constexpr int kListMargin = 20;
// Between the filter bar, the table and the problems list.
constexpr int kGap = 8;
constexpr int kFilterId = 1431;
constexpr int kStatusChoiceId = 1432;
// The status choice's entries, in the order of StatusChoice.
const char* const kStatusChoices[] = {"All phones", "Failed", "Succeeded", "Not run"};
// The list's notices after which the status bar shows the selected row's reason.
const wxEventTypeTag<wxListEvent> kSelectionEvents[] = {
    wxEVT_LIST_ITEM_SELECTED, wxEVT_LIST_ITEM_DESELECTED, wxEVT_LIST_ITEM_FOCUSED};
}  // namespace

CMainDlg::CMainDlg()
    : wxFrame(nullptr, 102, kMainWindowTitle, wxDefaultPosition, wxDefaultSize,
              wxDEFAULT_FRAME_STYLE) {
  host_ = std::make_unique<WxUiHost>(this);
  // A load without the chooser (Open Recent) reads as the last Open step said.
  session_.fileEncodingChoice = RememberedEncodingChoice();
  host_->SetEncodingChoice(&session_.fileEncodingChoice);
  SetMenuBar(CreateMainMenuBar());
  // Under a window manager wx shows the frame first at a size of one pixel, while it waits for
  // the size of the decorations, and GTK complains that the menu bar does not fit. The bar is
  // shown once the frame is (wx tells after it has given the frame its size).
  GetMenuBar()->Hide();
  Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
    if (event.IsShown() && !GetMenuBar()->IsShown()) GetMenuBar()->Show();
    event.Skip();
  });
  filter_ = new wxSearchCtrl(this, kFilterId);
  filter_->SetDescriptiveText("Filter phones (Ctrl+F)");
  filter_->ShowCancelButton(true);
  filter_->SetToolTip("Shows only the phones that hold this text in any column");
  filter_->SetInitialSize(wxSize(GetCharWidth() * 32, -1));
  statusChoice_ = new wxChoice(this, kStatusChoiceId);
  for (const char* choice : kStatusChoices) statusChoice_->Append(choice);
  statusChoice_->SetSelection(0);
  statusChoice_->SetToolTip("Shows the phones by the result of their last update");
  shownCount_ = new wxStaticText(this, wxID_ANY, "");
  phoneList_ = new CPhoneListCtrl(this, session_.phoneTable);
  // Made after the table, so that it lies on top of the table's left edge.
  frozen_ = new CFrozenColumns(this, *phoneList_);
  phoneList_->onLinesPainted = [this] { frozen_->Follow(); };
  problemsPanel_ = new CProblemsPanel(this);
  problemsPanel_->Hide();
  problemsPanel_->onChooseRow = [this](int row) { ChooseRow(row); };
  phoneList_->SetProblemRows([this](int row) { return problems_.RowHasLoadProblem(row); });
  phoneList_->onViewChanged = [this] { ShowShownCount(); };
  openDocument = [](const std::string& path) { wxLaunchDefaultApplication(PathText(path)); };
  statusBar_ = new CRunStatusBar(this, WxId(cmd::kStopRun));
  SetStatusBar(statusBar_);
  SetClientSize(ConvertDialogToPixels(wxSize(361, 243)));

  // The menus' command handlers first: a run command arriving before Init has nothing to do.
  Bind(wxEVT_MENU, &CMainDlg::OnFileOpen, this, WxId(cmd::kOpen));
  Bind(wxEVT_MENU, &CMainDlg::OnFileClose, this, WxId(cmd::kClose));
  Bind(wxEVT_MENU, &CMainDlg::OnExit, this, WxId(cmd::kExit));
  for (int id : {cmd::kUpdateSetting, cmd::kUpdateFirmware, cmd::kUpdateAllSetting,
                 cmd::kUpdateAllFirmware, cmd::kUpdateFailureSetting, cmd::kUpdateFailureFirmware,
                 cmd::kUpdateSelectedSetting, cmd::kUpdateSelectedFirmware})
    Bind(wxEVT_MENU, &CMainDlg::OnRunCommand, this, WxId(id));
  for (int id : {cmd::kCompareWithPhones, cmd::kCompareAllWithPhones,
                 cmd::kCompareFailureWithPhones, cmd::kCompareSelectedWithPhones})
    Bind(wxEVT_MENU, &CMainDlg::OnRunCommand, this, WxId(id));
  Bind(wxEVT_MENU, &CMainDlg::OnRestoreFromBackup, this, WxId(cmd::kRestoreFromBackup));
  Bind(wxEVT_MENU, &CMainDlg::OnRefreshFromPhones, this, WxId(cmd::kRefreshFromPhones));
  Bind(wxEVT_MENU, &CMainDlg::OnStopRun, this, WxId(cmd::kStopRun));
  Bind(wxEVT_MENU, &CMainDlg::OnCreateTemplate, this, WxId(cmd::kCreateTemplate));
  Bind(wxEVT_MENU, &CMainDlg::OnAbout, this, WxId(cmd::kAbout));
  Bind(wxEVT_MENU, &CMainDlg::OnHelp, this, WxId(cmd::kHelp));
  Bind(wxEVT_MENU, &CMainDlg::OnOpenUpdateLog, this, WxId(cmd::kOpenUpdateLog));
  Bind(wxEVT_MENU, &CMainDlg::OnOpenRecent, this, kRecentFileId,
       kRecentFileId + kRecentFileCount - 1);
  Bind(wxEVT_MENU, &CMainDlg::OnFocusFilter, this, kFocusFilterId);
  Bind(wxEVT_TEXT, &CMainDlg::OnFilterText, this, kFilterId);
  Bind(wxEVT_SEARCHCTRL_CANCEL_BTN, &CMainDlg::OnFilterText, this, kFilterId);
  Bind(wxEVT_CHOICE, &CMainDlg::OnStatusChoice, this, kStatusChoiceId);
  filterTimer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { phoneList_->RebuildView(); });
  wxAcceleratorEntry keys[] = {{wxACCEL_CTRL, 'F', kFocusFilterId}};
  SetAcceleratorTable(wxAcceleratorTable(1, keys));
  Bind(wxEVT_SIZE, &CMainDlg::OnSize, this);
  Bind(wxEVT_CHAR_HOOK, &CMainDlg::OnCharHook, this);
  Bind(wxEVT_CLOSE_WINDOW, &CMainDlg::OnClose, this);
  Bind(wxEVT_MENU_OPEN, &CMainDlg::OnMenuOpen, this);
  Bind(wxEVT_MENU_CLOSE, &CMainDlg::OnMenuClose, this);
  phoneList_->Bind(wxEVT_CONTEXT_MENU, &CMainDlg::OnContextMenu, this);
  for (auto type : kSelectionEvents) phoneList_->Bind(type, &CMainDlg::OnListSelection, this);
  stopSignalTimer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { OnStopSignal(); });
  progressTimer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
    // Rows that change class while a run goes on move in or out of a narrowed or sorted view
    // once a second, not at every phone.
    if (viewStale_) {
      viewStale_ = false;
      phoneList_->RebuildView();
    }
    ShowRunStatus();
  });
  load_.SetLoadEnded([this] { CallAfter(&CMainDlg::OnLoadEnded); });
  // The load runs on its own thread: its progress reaches the status bar through the queue.
  load_.SetProgress([this](LoadStep step, int percent) {
    CallAfter([this, step, percent] { ShowLoadProgress(step, percent); });
  });
  host_->SetPhoneProblemSink(
      [this](const std::string& phone, const std::string& text) { OnPhoneProblem(phone, text); });
}

CMainDlg::~CMainDlg() {
  stopSignals_.reset();  // its thread calls into this window
  // The list still sends its selection notices while wx destroys it, after this window's
  // members are gone.
  for (auto type : kSelectionEvents) phoneList_->Unbind(type, &CMainDlg::OnListSelection, this);
  phoneList_->onLinesPainted = nullptr;
  if (tableListener_ != 0) session_.phoneTable.RemoveListener(tableListener_);
  if (opened_) {
    OnMainWindowDestroyed();
    WarnWhenSettingsCannotBeSaved(nullptr);
  }
}

bool CMainDlg::Init(const std::vector<std::string>& arguments) {
  SetIcon(TelviraIcon());
  if (IsBuildInfoSwitch(arguments)) {
    host_->ShowMessage(ThisBuildInfoText(), MessageStyle::kInformation);
    return false;
  }
  WarnWhenSettingsCannotBeSaved(host_.get());

  // Loads and File > Close change the table on the UI thread; a run's cells reach the list
  // through its events (DrainRunEvents).
  tableListener_ = session_.phoneTable.AddListener([this](int row, int) {
    if (wxThread::IsMain()) {
      OnTableChanged(row);
    } else if (row < 0) {
      // A load empties and fills the table on its own thread.
      CallAfter([this] { OnTableChanged(-1); });
    }
  });
  OnTableChanged(-1);

  ShowMenuStates();
  GetMenuBar()->Enable(WxId(cmd::kOpenUpdateLog), false);
  ShowRecentFiles();
  PlaceMainWindow(*this, *phoneList_, kListMargin);
  PlacePhoneList();
  OnMainWindowOpened(session_);
  opened_ = true;
  // A service manager's SIGTERM, a closed session's SIGHUP: handled on this window's thread,
  // between two events; a second one ends the program at once.
  stopSignals_ =
      std::make_unique<StopSignals>(std::vector<int>{SIGTERM, SIGHUP}, StopSignals::kStatusOfSignal,
                                    [this](int) { CallAfter(&CMainDlg::OnStopSignal); });
  // The keys go to the table first; Ctrl+F takes them to the filter.
  phoneList_->SetFocus();
  return true;
}

void CMainDlg::PlacePhoneList() {
  const wxSize client = GetClientSize();
  const int width = std::max(client.x - 2 * kListMargin, 0);
  // The filter bar: the field, the status choice and how many phones are shown, on one line.
  const wxSize field = filter_->GetBestSize();
  const wxSize choice = statusChoice_->GetBestSize();
  const int bar = std::max(field.y, choice.y);
  filter_->SetSize(kListMargin, kListMargin + (bar - field.y) / 2, field.x, field.y);
  const int choiceX = kListMargin + field.x + kGap;
  statusChoice_->SetSize(choiceX, kListMargin + (bar - choice.y) / 2, choice.x, choice.y);
  const wxSize count = shownCount_->GetBestSize();
  shownCount_->SetSize(choiceX + choice.x + 2 * kGap, kListMargin + (bar - count.y) / 2,
                       std::max(width - (choiceX + choice.x + 2 * kGap - kListMargin), 0), count.y);

  const int top = kListMargin + bar + kGap;
  int bottom = client.y - kListMargin;
  if (problemsPanel_->IsShown()) {
    // A quarter of the window, at least a few lines, for what went wrong.
    const int lines = problemsPanel_->GetCharHeight() * 2;
    const int height = std::min(std::max(client.y / 4, lines * 4), std::max(bottom - top, 0) / 2);
    problemsPanel_->SetSize(kListMargin, bottom - height, width, height);
    bottom -= height + kGap;
  }
  phoneList_->SetSize(kListMargin, top, width, std::max(bottom - top, 0));
  phoneList_->Show();
  frozen_->Follow();
}

void CMainDlg::OnTableChanged(int row) {
  if (row < 0) {
    watch_.OnRowsChanged();
    phoneList_->RebuildView();
  } else {
    phoneList_->RefreshRow(row);
    frozen_->RefreshLines();
  }
}

wxString CMainDlg::ShownCountText() const {
  const int rows = session_.phoneTable.RowCount();
  const int shown = phoneList_->View().ShownCount();
  const wxString phones = rows == 1 ? "phone" : "phones";
  if (shown == rows) return wxString::Format("%d %s", rows, phones);
  return wxString::Format("%d of %d %s shown", shown, rows, phones);
}

void CMainDlg::ShowShownCount() { shownCount_->SetLabel(ShownCountText()); }

void CMainDlg::OnFilterText(wxCommandEvent&) {
  // The filter matches what the list shows, in the cells' own bytes.
  phoneList_->View().SetFilterText(Utf8ToCp932(filter_->GetValue().utf8_string(), '?'));
  filterTimer_.StartOnce(150);
}

void CMainDlg::OnStatusChoice(wxCommandEvent&) {
  const int chosen = statusChoice_->GetSelection();
  phoneList_->View().SetStatusChoice(chosen >= 0 ? static_cast<::StatusChoice>(chosen)
                                                 : ::StatusChoice::kAll);
  phoneList_->RebuildView();
}

void CMainDlg::OnFocusFilter(wxCommandEvent&) {
  filter_->SetFocus();
  filter_->SelectAll();
}

void CMainDlg::OnLoadEnded() {
  if (closeWhenLoadEnds_ && !session_.bPass2Running) return CloseNow();
  loadingFile_.clear();
  loadText_.clear();
  ShowRunStatus();
  const LoadOutcome& outcome = load_.Outcome();
  menus_.OnLoadEnded(outcome, session_.phoneTable.RowCount());
  ShowMenuStates();
  if (outcome.result == LoadOutcome::kNotStarted) return;
  problems_.SetLoad(outcome.problems, outcome.rowLines);
  ShowProblems();
  phoneList_->RebuildView();
  if (!outcome.logPath.empty()) logPath_ = outcome.logPath;
  GetMenuBar()->Enable(WxId(cmd::kOpenUpdateLog), !logPath_.empty());
  if (outcome.result == LoadOutcome::kOpenFailed) {
    // A recent file that is gone or locked: it stays listed only while it can be opened.
    if (!std::filesystem::exists(outcome.path)) recentFiles_ = ForgetRecentFile(outcome.path);
    ShowRecentFiles();
    return;
  }
  if (outcome.result == LoadOutcome::kTooLarge) return;
  NameLeftFirmwareJournals(*host_, outcome.logPath);
  recentFiles_ = RememberRecentFile(outcome.path);
  ShowRecentFiles();
  ShowTitle(outcome.result == LoadOutcome::kLoaded && session_.phoneTable.RowCount() > 0
                ? std::filesystem::path(outcome.path).filename().string()
                : std::string());
}

void CMainDlg::ShowProblems() {
  problemsPanel_->ShowProblems(problems_);
  if (problemsPanel_->IsShown() != !problems_.Empty()) {
    problemsPanel_->Show(!problems_.Empty());
    PlacePhoneList();
  }
  phoneList_->Refresh();
}

void CMainDlg::OnPhoneProblem(const std::string& phone, const std::string& text) {
  problems_.AddPhoneProblem(RowOfPhoneName(session_.phoneTable, phone), phone, text);
  ShowProblems();
}

void CMainDlg::ChooseRow(int row) {
  if (row < 0 || row >= session_.phoneTable.RowCount()) return;
  if (phoneList_->View().ViewIndex(row) < 0) {
    // The filter hides the row: the whole table comes back, so that the row can be shown.
    filter_->ChangeValue("");
    statusChoice_->SetSelection(0);
    phoneList_->View().SetFilterText("");
    phoneList_->View().SetStatusChoice(::StatusChoice::kAll);
    phoneList_->RebuildView();
  }
  phoneList_->SelectOnly({row});
  const int place = phoneList_->View().ViewIndex(row);
  phoneList_->SetItemState(place, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
  phoneList_->EnsureRowVisible(row);
  phoneList_->SetFocus();
  ShowRunStatus();
}

void CMainDlg::ShowTitle(const std::string& configFileName) {
  SetTitle(wxString::FromUTF8(MainWindowTitle(configFileName)));
}

void CMainDlg::ShowRecentFiles() {
  recentFiles_ = ReadRecentFiles();
  ::ShowRecentFiles(*GetMenuBar(), recentFiles_);
}

void CMainDlg::OnOpenRecent(wxCommandEvent& event) {
  const std::size_t index = static_cast<std::size_t>(event.GetId() - kRecentFileId);
  if (index >= recentFiles_.size() || !MayOpen()) return;
  watch_.ClearOutcome();
  ShowRunStatus();
  OpenFile(recentFiles_[index]);
}

bool CMainDlg::MayOpen() const {
  return !session_.bBusy && !session_.bPass2Running && menus_.Enabled(MenuCommand::kOpen);
}

void CMainDlg::OpenFile(const std::string& path) {
  menus_.OnLoadStarted();
  ShowMenuStates();
  loadingFile_ = std::filesystem::path(path).filename().string();
  ShowLoadProgress(LoadStep::kReadingFile, 0);
  // Both passes on the load's thread: this thread goes on serving the window meanwhile.
  load_.OpenOnWorker(*host_, path);
}

void CMainDlg::ShowLoadProgress(LoadStep step, int percent) {
  if (loadingFile_.empty()) return;  // the load has ended
  loadText_ = LoadProgressText(loadingFile_, step, percent);
  ShowRunStatus();
}

void CMainDlg::ShowMenuStates() {
  wxMenuBar* bar = GetMenuBar();
  for (MenuCommand command : kStandingCommands) {
    const int id = WxId(MenuCommandNumber(command));
    if (bar->FindItem(id) != nullptr) bar->Enable(id, menus_.Enabled(command));
  }
}

void CMainDlg::OnOpenUpdateLog(wxCommandEvent&) {
  if (logPath_.empty() || !std::filesystem::exists(logPath_)) {
    host_->ShowMessage("There is no update log to open yet: File > Open writes one.",
                       MessageStyle::kInformation);
    return;
  }
  openDocument(logPath_);
}

void CMainDlg::PrepareRun(const std::vector<int>& rows, bool stopAtPhoneBoxes) {
  waiting_.Mark(rows);
  problems_.ClearRunProblems();
  ShowProblems();
  host_->SetStopAtPhoneBoxes(stopAtPhoneBoxes);
}

bool CMainDlg::AskFirmwareConfirmation(const std::string& imagePath) {
  std::vector<int> sent;
  int skipped = 0;
  for (int row : lastWorkList_)
    if (SkipsFirmwareUpdate(session_.phoneTable.Cell(row, col::kUpdateFirmware)))
      ++skipped;
    else
      sent.push_back(row);
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(imagePath, error);
  const std::string text =
      FirmwareConfirmText(PhonesOfRows(session_.phoneTable, sent), skipped,
                          std::filesystem::path(imagePath).filename().string(), error ? 0 : size);
  return host_->ShowMessage(text, MessageStyle::kQuestion) == MessageAnswer::kYes;
}

void CMainDlg::OnSize(wxSizeEvent&) {
  // Not skipped: the frame's own handling would stretch the list over the margins.
  PlacePhoneList();
}

void CMainDlg::DrainRunEvents() {
  if (!run_) return;
  const std::vector<RunEvent> events = run_->Events().TakeAll();
  if (events.empty()) return;
  for (const RunEvent& event : events) {
    watch_.OnEvent(event);
    switch (event.kind) {
      case RunEvent::Kind::kPhoneStarted:
        OnTableChanged(event.phone.row);
        FollowStartedPhone(event.phone.row);
        break;
      case RunEvent::Kind::kPhoneDone:
        if (event.phone.row < 0) {
          // A restored phone is written into the row that holds it, if the table has one.
          const int row = RowOfPhone(session_.phoneTable, event.phone.mac, event.phone.address);
          if (row >= 0) {
            session_.phoneTable.SetCell(row, col::kUpdateResult, event.phone.status);
            session_.phoneTable.SetCell(row, col::kUpdateTime, event.phone.time);
          }
        } else {
          OnTableChanged(event.phone.row);
        }
        viewStale_ = phoneList_->View().Narrowed() || phoneList_->View().SortColumn() >= 0;
        break;
      case RunEvent::Kind::kRunEnded:
        run_->Finish();
        progressTimer_.Stop();
        watch_.OnRunFinished(run_->Result(), RunWatch::Clock::now(), run_->DoneText());
        menus_.OnRunActivity(watch_.Activity());
        ShowMenuStates();
        // Boxes the run's state left open ("update processing, pls wait...") say nothing now.
        host_->CloseOpenBoxes();
        host_->SetLogOffer("", {});
        host_->SetStopAtPhoneBoxes(true);
        if (!run_->Result().logPath.empty()) logPath_ = run_->Result().logPath;
        GetMenuBar()->Enable(WxId(cmd::kOpenUpdateLog), !logPath_.empty());
        waiting_.RestoreUnreached();
        viewStale_ = false;
        phoneList_->RebuildView();
        // After a compare the phones that differ are selected, so that "update selected
        // setting" pushes exactly those.
        if (const auto* compare = dynamic_cast<const CompareRun*>(run_.get()))
          phoneList_->SelectOnly(compare->DifferingRows());
        if (const auto* pull = dynamic_cast<const PullRun*>(run_.get()))
          TellPullEnded(*host_, *pull, pullPath_, openDocument);
        if (closeWhenRunEnds_) CallAfter(&CMainDlg::OnStopSignal);
        break;
    }
  }
  ShowRunStatus();
}

void CMainDlg::OnRunStarted(int phones) {
  watch_.OnRunStarted(phones, RunWatch::Clock::now());
  follow_.Reset();
  menus_.OnRunActivity(watch_.Activity());
  ShowMenuStates();
  progressTimer_.Start(1000);
  // The run's last box offers its log.
  host_->SetLogOffer(session_.strLogFilePath, openDocument);
  ShowRunStatus();
}

void CMainDlg::FollowStartedPhone(int row) {
  if (row < 0) return;  // a restore's phones need not be rows of the table
  // The follower thinks in list places: the view may show the rows in another order.
  const int place = phoneList_->View().ViewIndex(row);
  if (place < 0) return;
  if (follow_.ShouldScrollTo(place, phoneList_->TopPlace(), phoneList_->GetCountPerPage()))
    phoneList_->EnsureVisible(place);
}

int CMainDlg::SelectedRow() const { return phoneList_->FocusedRow(); }

void CMainDlg::ShowRunStatus() {
  // No run goes on while a file loads.
  if (!loadText_.empty()) return statusBar_->ShowRun(loadText_, {}, RunActivity::kIdle);
  const int row = SelectedRow();
  statusBar_->ShowRun(watch_.RunText(RunWatch::Clock::now()),
                      row >= 0 ? watch_.ReasonText(row) : std::string(), watch_.Activity());
}

void CMainDlg::OnListSelection(wxListEvent& event) {
  ShowRunStatus();
  event.Skip();
}

void CMainDlg::OnStopRun(wxCommandEvent&) {
  // The accelerator of a grayed entry may still arrive from a queue: only a run that goes on
  // and has not been asked yet takes it.
  if (!run_ || !IsStopEnabled(watch_.Activity())) return;
  run_->RequestStop();
  // No phone's box holds the stopped run up: those waiting and those still to come are
  // answered as their close would, and their texts go into the problems list.
  host_->StopPhoneBoxes();
  watch_.OnStopRequested();
  menus_.OnRunActivity(watch_.Activity());
  ShowMenuStates();
  ShowRunStatus();
}

// Only the menu bar's top-level menus are counted; the popup menu is counted around its call.
void CMainDlg::OnMenuOpen(wxMenuEvent& event) {
  if (!event.IsPopup()) ++openMenus_;
  event.Skip();
}

void CMainDlg::OnMenuClose(wxMenuEvent& event) {
  if (!event.IsPopup() && openMenus_ > 0) --openMenus_;
  event.Skip();
}

void CMainDlg::OnCharHook(wxKeyEvent& event) {
  // Esc is the window's Cancel, but only when no menu is open: then it closes that menu. Enter
  // (the window's OK) does nothing.
  if (event.GetKeyCode() == WXK_ESCAPE && openMenus_ == 0) {
    // In the filter field Esc first empties it, as search fields do.
    if (FindFocus() == filter_ && !filter_->IsEmpty()) {
      filter_->Clear();
      return;
    }
    Close();
    return;
  }
  // A text field would take Ctrl+. for its emoji chooser before the menu sees it.
  if (event.GetKeyCode() == '.' && event.GetModifiers() == wxMOD_CONTROL) {
    wxCommandEvent stop(wxEVT_MENU, WxId(cmd::kStopRun));
    stop.SetEventObject(this);
    ProcessWindowEvent(stop);
    return;
  }
  event.Skip();
}

void CMainDlg::EndRunForForcedClose() {
  // The run's thread may be waiting for a box that only this thread could show: from now on
  // every box is answered at once, so waiting for the run can no longer wait for this thread.
  host_->Detach();
  run_->RequestStop();
  run_->Finish();
  progressTimer_.Stop();
}

void CMainDlg::OnStopSignal() {
  host_->Detach();
  // This may run inside a dialog's loop: the innermost dialog ends first, and the rest of the
  // stop follows once every such loop has returned (a window destroyed under its dialog's loop
  // would take the dialog with it).
  if (wxEventLoopBase::GetActive() != wxTheApp->GetMainLoop()) {
    wxDialog* innermost = nullptr;
    for (wxWindow* window : wxTopLevelWindows)
      if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog != nullptr && dialog->IsModal())
        innermost = dialog;
    if (innermost != nullptr) innermost->EndModal(wxID_CANCEL);
    // A timer, not a queued call: a loop always busy with a call queued again never returns.
    stopSignalTimer_.StartOnce(20);
    return;
  }
  if (run_ && run_->Started() && !run_->Finished()) {
    closeWhenRunEnds_ = true;
    if (IsStopEnabled(watch_.Activity())) {
      run_->RequestStop();
      watch_.OnStopRequested();
      ShowRunStatus();
    }
    return;  // DrainRunEvents comes back here at the run's end
  }
  // A menu open now runs a loop of the toolkit's own, which no call here can end; the window
  // must outlive it, so it closes once the menu has.
  if (openMenus_ > 0) {
    stopSignalTimer_.StartOnce(200);
    return;
  }
  Close(true);
}

void CMainDlg::OnClose(wxCloseEvent& event) {
  if (session_.bBusy && event.CanVeto()) {
    // Past the end-of-run box the run only has its end to post: the close waits for that (the
    // box's answer and the thread's last event race with the next key).
    if (run_ && run_->Ending()) {
      closeWhenRunEnds_ = true;
      event.Veto();
      return;
    }
    MayCloseMainWindow(session_, *host_);
    event.Veto();
    return;
  }
  if (run_ && run_->Started() && !run_->Finished()) EndRunForForcedClose();
  // A load may still be reading lines or checking rows and may still ask the user something:
  // the window goes once the load's end reaches it, so it never goes before the load it reports
  // to, and this thread goes on serving pass 2's boxes meanwhile.
  if (session_.bPass2Running) {
    closeWhenLoadEnds_ = true;
    if (event.CanVeto()) event.Veto();
    return;
  }
  CloseNow();
}

void CMainDlg::CloseNow() {
  load_.Wait();  // the load has ended, or is at its last act
  if (opened_) RememberMainWindow(*this, *phoneList_);
  Destroy();
}

void CMainDlg::OnContextMenu(wxContextMenuEvent& event) {
  // The header's right click has its own menu (the phone list's).
  if (phoneList_->IsOverHeader(event.GetPosition())) return;
  if (DecideContextMenu(session_, *host_) != ContextMenuDecision::kShow) return;
  wxPoint where = event.GetPosition();
  // From the keyboard there is no cursor position: the menu opens near the client's corner.
  if (where == wxDefaultPosition) where = ClientToScreen(wxPoint(5, 5));
  std::unique_ptr<wxMenu> menu(CreateContextMenu());
  const wxPoint local = ScreenToClient(where);
  ++openMenus_;
  const int chosen = choosePopupCommand ? choosePopupCommand(*menu, local)
                                        : GetPopupMenuSelectionFromUser(*menu, local);
  --openMenus_;
  if (chosen == wxID_NONE) return;
  // The chosen command reaches the window as a normal menu command, once the menu is gone.
  CallAfter([this, chosen] {
    wxCommandEvent command(wxEVT_MENU, chosen);
    command.SetEventObject(this);
    ProcessWindowEvent(command);
  });
}

void CMainDlg::OnFileOpen(wxCommandEvent&) {
  if (!MayOpen()) return;
  // The last run's outcome belongs to the rows a new load replaces.
  watch_.ClearOutcome();
  ShowRunStatus();
  // The chooser starts from the file chosen last time.
  const std::optional<std::string> chosen =
      host_->ChooseOpenFile(RememberedConfigFile(), kSheetFileFilter, "*.csv");
  if (chosen) OpenFile(*chosen);
}

void CMainDlg::OnFileClose(wxCommandEvent&) {
  // A load's thread fills and checks the table until the load has ended (its key may still
  // reach here while the item is gray).
  if (!session_.Idle() || !menus_.Enabled(MenuCommand::kClose)) return;
  session_.phoneTable.Clear();
  session_.rowLines.clear();
  menus_.OnFileClosed();
  ShowMenuStates();
  watch_.ClearOutcome();
  problems_.Clear();
  ShowProblems();
  ShowTitle("");
  ShowRunStatus();
}

void CMainDlg::OnExit(wxCommandEvent&) { Close(); }

void CMainDlg::OnRunCommand(wxCommandEvent& event) {
  const std::optional<MenuCommand> command = MenuCommandOf(CommandOf(event.GetId()));
  const std::optional<RunCommand> run = command ? RunCommandFor(*command) : std::nullopt;
  if (!run) return;
  const SettingDialogKind kind =
      run->kind == RunKind::kCompare ? SettingDialogKind::kCompare : SettingDialogKind::kUpdate;
  auto dialog = [this, kind](UpdateSettingOptions& options) {
    CUpdateSettingDlg window(this, options, *host_, kind);
    host_->SetOwner(&window);
    const int result = window.ShowModal();
    host_->SetOwner(nullptr);
    if (result != wxID_OK) return false;
    PrepareRun(lastWorkList_, options.nStopAtPhoneBox != 0);
    return true;
  };
  auto firmwareDialog = [this](FirmwareOptions& options) {
    CFirmwareOptionDlg window(this, options, *host_);
    host_->SetOwner(&window);
    const int result = window.ShowModal();
    host_->SetOwner(nullptr);
    if (result != wxID_OK || !AskFirmwareConfirmation(options.FirmwarePath())) return false;
    PrepareRun(lastWorkList_, true);
    return true;
  };
  auto wake = [this] { CallAfter(&CMainDlg::DrainRunEvents); };
  std::unique_ptr<RunBase> started =
      StartRunCommand(session_, *run, phoneList_->SelectedRows(), *host_, dialog, wake,
                      firmwareDialog, &lastWorkList_);
  if (!started) return;
  run_ = std::move(started);
  OnRunStarted(static_cast<int>(run_->Phones()));
}

void CMainDlg::OnRestoreFromBackup(wxCommandEvent&) {
  if (!session_.Idle()) return;
  // The backup folders are made in the start directory: the chooser starts there.
  const std::optional<std::string> folder = host_->ChooseFolder(session_.strStartDir);
  if (!folder) return;
  auto confirm = [this](const std::vector<std::pair<std::string, std::string>>& phones,
                        const std::filesystem::path& folder) {
    std::vector<ConfirmPhone> named;
    std::vector<int> rows;
    for (const auto& [mac, address] : phones) {
      named.push_back({mac, address});
      if (const int row = RowOfPhone(session_.phoneTable, mac, address); row >= 0)
        rows.push_back(row);
    }
    if (host_->ShowMessage(RestoreConfirmText(named, folder.string()), MessageStyle::kQuestion) !=
        MessageAnswer::kYes)
      return false;
    PrepareRun(rows, UpdateSettingOptions::RememberedStopAtPhoneBox());
    return true;
  };
  std::unique_ptr<RunBase> started = StartRestoreCommand(
      session_, *host_, *folder, [this] { CallAfter(&CMainDlg::DrainRunEvents); }, confirm);
  if (!started) return;
  run_ = std::move(started);
  OnRunStarted(static_cast<int>(run_->Phones()));
}

void CMainDlg::OnRefreshFromPhones(wxCommandEvent&) {
  if (!session_.Idle() || session_.phoneTable.Empty()) return;
  const std::string proposed = RefreshProposedPath(load_.Outcome().path);
  std::optional<std::string> chosen;
  if (chooseSaveFile) {
    chosen = chooseSaveFile(proposed);
  } else {
    const std::filesystem::path where(proposed);
    wxFileDialog dialog(this, "Refresh from Phones", PathText(where.parent_path().string()),
                        PathText(where.filename().string()),
                        wxString::FromUTF8(ToDialogWildcard(kTemplateFileFilter)),
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() == wxID_OK) chosen = PathBytes(dialog.GetPath());
  }
  if (!chosen) return;
  std::unique_ptr<PullRun> started = StartRefreshFromPhones(
      session_, *host_, load_.Outcome(), *chosen, [this] { CallAfter(&CMainDlg::DrainRunEvents); });
  if (!started) return;
  pullPath_ = *chosen;
  const int phones = static_cast<int>(session_.phoneTable.RowCount());
  run_ = std::move(started);
  OnRunStarted(phones);
}

void CMainDlg::OnCreateTemplate(wxCommandEvent&) {
  CPhoneListDlg window(this, *host_, session_);
  host_->SetOwner(&window);
  window.ShowModal();
  host_->SetOwner(nullptr);
}

void CMainDlg::OnAbout(wxCommandEvent&) {
  CAboutDlg dialog(this);
  dialog.ShowModal();
}

void CMainDlg::OnHelp(wxCommandEvent&) {
  CHelpDlg dialog(this);
  dialog.ShowModal();
}

#include "ui/main_dlg.h"

#include <wx/app.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/thread.h>
#include <wx/utils.h>

#include "app/compare_run.h"
#include "app/main_window_life.h"
#include "app/main_window_rules.h"
#include "app/restore_run.h"
#include "app/run_commands.h"
#include "app/settings_warning.h"
#include "app/telvira_globals.h"
#include "config/command_numbers.h"
#include "config/config_load.h"
#include "discovery/phone_list_dlg.h"
#include "firmware/firmware_option_dlg.h"
#include "firmware/firmware_options.h"
#include "platform/build_info.h"
#include "ui/about_dlg.h"
#include "ui/app_icon.h"
#include "ui/command_ids.h"
#include "ui/main_menus.h"
#include "ui/main_window_geometry.h"
#include "ui/phone_list_ctrl.h"
#include "ui/run_status_bar.h"
#include "ui/update_setting_dlg.h"
#include "ui/wx_ui_host.h"

CMainDlg* pMainDlg = nullptr;

namespace {
// The phone table keeps this margin to every side of the client area.
constexpr int kListMargin = 20;
// The list's notices after which the status bar shows the selected row's reason.
const wxEventTypeTag<wxListEvent> kSelectionEvents[] = {
    wxEVT_LIST_ITEM_SELECTED, wxEVT_LIST_ITEM_DESELECTED, wxEVT_LIST_ITEM_FOCUSED};
}  // namespace

CMainDlg::CMainDlg()
    : wxFrame(nullptr, 102, "Telvira Version2.2", wxDefaultPosition, wxDefaultSize,
              wxDEFAULT_FRAME_STYLE) {
  m_pHost = std::make_unique<WxUiHost>(this, [this] { return GetMenuBar(); });
  SetMenuBar(CreateMainMenuBar());
  m_pPhoneList = new CPhoneListCtrl(this);
  m_pStatusBar = new CRunStatusBar(this, WxId(cmd::kStopRun));
  SetStatusBar(m_pStatusBar);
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
  Bind(wxEVT_MENU, &CMainDlg::OnStopRun, this, WxId(cmd::kStopRun));
  Bind(wxEVT_MENU, &CMainDlg::OnCreateTemplate, this, WxId(cmd::kCreateTemplate));
  Bind(wxEVT_MENU, &CMainDlg::OnAbout, this, WxId(cmd::kAbout));
  Bind(wxEVT_MENU, &CMainDlg::OnHelp, this, WxId(cmd::kHelp));
  Bind(wxEVT_SIZE, &CMainDlg::OnSize, this);
  Bind(wxEVT_CHAR_HOOK, &CMainDlg::OnCharHook, this);
  Bind(wxEVT_CLOSE_WINDOW, &CMainDlg::OnClose, this);
  Bind(wxEVT_MENU_OPEN, &CMainDlg::OnMenuOpen, this);
  Bind(wxEVT_MENU_CLOSE, &CMainDlg::OnMenuClose, this);
  m_pPhoneList->Bind(wxEVT_CONTEXT_MENU, &CMainDlg::OnContextMenu, this);
  for (auto type : kSelectionEvents) m_pPhoneList->Bind(type, &CMainDlg::OnListSelection, this);
  m_progressTimer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { ShowRunStatus(); });
}

CMainDlg::~CMainDlg() {
  // The list still sends its selection notices while wx destroys it, after this window's
  // members are gone.
  for (auto type : kSelectionEvents) m_pPhoneList->Unbind(type, &CMainDlg::OnListSelection, this);
  if (m_nTableListener != 0) phoneTable.RemoveListener(m_nTableListener);
  if (m_bOpened) OnMainWindowDestroyed();
  if (pUiHost == m_pHost.get()) {
    WarnWhenSettingsCannotBeSaved(nullptr);
    pUiHost = nullptr;
  }
  if (pMainDlg == this) pMainDlg = nullptr;
}

bool CMainDlg::Init(const std::vector<std::string>& arguments) {
  SetIcon(TelviraIcon());
  if (IsBuildInfoSwitch(arguments)) {
    m_pHost->ShowMessage(ThisBuildInfoText(), MessageStyle::kInformation);
    return false;
  }
  pMainDlg = this;
  pUiHost = m_pHost.get();
  WarnWhenSettingsCannotBeSaved(m_pHost.get());

  // Loads and File > Close change the table on the UI thread; a run's cells reach the list
  // through its events (DrainRunEvents).
  m_nTableListener = phoneTable.AddListener([this](int row, int) {
    if (wxThread::IsMain()) OnTableChanged(row);
  });
  OnTableChanged(-1);

  ApplyWindowState(*m_pHost, WindowState::kJustOpened);
  PlaceMainWindow(*this, *m_pPhoneList, kListMargin);
  ApplyRunActivity(*m_pHost, RunActivity::kIdle);
  PlacePhoneList();
  OnMainWindowOpened();
  m_bOpened = true;
  return true;
}

void CMainDlg::PlacePhoneList() {
  const wxSize client = GetClientSize();
  m_pPhoneList->SetSize(kListMargin, kListMargin, std::max(client.x - 2 * kListMargin, 0),
                        std::max(client.y - 2 * kListMargin, 0));
  m_pPhoneList->Show();
}

void CMainDlg::OnTableChanged(int row) {
  const long rows = phoneTable.RowCount();
  if (row < 0) m_watch.OnRowsChanged();
  if (row < 0 || m_pPhoneList->GetItemCount() != rows) {
    m_pPhoneList->SetItemCount(rows);
    m_pPhoneList->Refresh();
  } else if (row < rows) {
    m_pPhoneList->RefreshItem(row);
  }
}

void CMainDlg::OnSize(wxSizeEvent&) {
  // Not skipped: the frame's own handling would stretch the list over the margins.
  PlacePhoneList();
}

void CMainDlg::DrainRunEvents() {
  if (!m_pRun) return;
  const std::vector<RunEvent> events = m_pRun->Events().TakeAll();
  if (events.empty()) return;
  for (const RunEvent& event : events) {
    m_watch.OnEvent(event);
    switch (event.kind) {
      case RunEvent::Kind::kPhoneStarted:
        OnTableChanged(event.phone.row);
        FollowStartedPhone(event.phone.row);
        break;
      case RunEvent::Kind::kPhoneDone:
        OnTableChanged(event.phone.row);
        break;
      case RunEvent::Kind::kRunEnded:
        m_pRun->Finish();
        m_progressTimer.Stop();
        m_watch.OnRunFinished(m_pRun->Result(), RunWatch::Clock::now(), m_pRun->DoneText());
        ApplyRunActivity(*m_pHost, m_watch.Activity());
        // After a compare the phones that differ are selected, so that "update selected
        // setting" pushes exactly those.
        if (const auto* compare = dynamic_cast<const CompareRun*>(m_pRun.get()))
          m_pPhoneList->SelectOnly(compare->DifferingRows());
        break;
    }
  }
  ShowRunStatus();
}

void CMainDlg::OnRunStarted(int phones) {
  m_watch.OnRunStarted(phones, RunWatch::Clock::now());
  m_follow.Reset();
  ApplyRunActivity(*m_pHost, m_watch.Activity());
  m_progressTimer.Start(1000);
  ShowRunStatus();
}

void CMainDlg::FollowStartedPhone(int row) {
  if (row < 0) return;  // a restore's phones need not be rows of the table
  const int top = static_cast<int>(m_pPhoneList->GetTopItem());
  if (m_follow.ShouldScrollTo(row, top, m_pPhoneList->GetCountPerPage()))
    m_pPhoneList->EnsureVisible(row);
}

int CMainDlg::SelectedRow() const {
  const long focused = m_pPhoneList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
  if (focused >= 0 && m_pPhoneList->GetItemState(focused, wxLIST_STATE_SELECTED) != 0)
    return static_cast<int>(focused);
  return static_cast<int>(m_pPhoneList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
}

void CMainDlg::ShowRunStatus() {
  const int row = SelectedRow();
  m_pStatusBar->ShowRun(m_watch.RunText(RunWatch::Clock::now()),
                        row >= 0 ? m_watch.ReasonText(row) : std::string(), m_watch.Activity());
}

void CMainDlg::OnListSelection(wxListEvent& event) {
  ShowRunStatus();
  event.Skip();
}

void CMainDlg::OnStopRun(wxCommandEvent&) {
  // The accelerator of a grayed entry may still arrive from a queue: only a run that goes on
  // and has not been asked yet takes it.
  if (!m_pRun || !IsStopEnabled(m_watch.Activity())) return;
  m_pRun->RequestStop();
  m_watch.OnStopRequested();
  ApplyRunActivity(*m_pHost, m_watch.Activity());
  ShowRunStatus();
}

// Only the menu bar's top-level menus are counted; the popup menu is counted around its call.
void CMainDlg::OnMenuOpen(wxMenuEvent& event) {
  if (!event.IsPopup()) ++m_nOpenMenus;
  event.Skip();
}

void CMainDlg::OnMenuClose(wxMenuEvent& event) {
  if (!event.IsPopup() && m_nOpenMenus > 0) --m_nOpenMenus;
  event.Skip();
}

void CMainDlg::OnCharHook(wxKeyEvent& event) {
  // Esc is the window's Cancel, but only when no menu is open: then it closes that menu. Enter
  // (the window's OK) does nothing.
  if (event.GetKeyCode() == WXK_ESCAPE && m_nOpenMenus == 0) {
    Close();
    return;
  }
  event.Skip();
}

void CMainDlg::EndRunForForcedClose() {
  // The run's thread may be waiting for a box that only this thread could show: from now on
  // every box is answered at once, so waiting for the run can no longer wait for this thread.
  m_pHost->Detach();
  m_pRun->RequestStop();
  m_pRun->Finish();
  m_progressTimer.Stop();
}

void CMainDlg::OnClose(wxCloseEvent& event) {
  if (bBusy && event.CanVeto()) {
    MayCloseMainWindow(*m_pHost);
    event.Veto();
    return;
  }
  if (m_pRun && m_pRun->Started() && !m_pRun->Finished()) EndRunForForcedClose();
  // Pass 2 of a load may still be checking rows and may still ask the user something: serve
  // it until it ends, so that it never outlives the window it reports to.
  while (bPass2Running) {
    wxTheApp->Yield(true);
    wxMilliSleep(5);
  }
  m_load.Wait();
  if (m_bOpened) RememberMainWindow(*this, *m_pPhoneList);
  Destroy();
}

void CMainDlg::OnContextMenu(wxContextMenuEvent& event) {
  // The header's right click has its own menu (the phone list's).
  if (m_pPhoneList->IsOverHeader(event.GetPosition())) return;
  if (DecideContextMenu(*m_pHost) != ContextMenuDecision::kShow) return;
  wxPoint where = event.GetPosition();
  // From the keyboard there is no cursor position: the menu opens near the client's corner.
  if (where == wxDefaultPosition) where = ClientToScreen(wxPoint(5, 5));
  std::unique_ptr<wxMenu> menu(CreateContextMenu());
  const wxPoint local = ScreenToClient(where);
  ++m_nOpenMenus;
  const int chosen = choosePopupCommand ? choosePopupCommand(*menu, local)
                                        : GetPopupMenuSelectionFromUser(*menu, local);
  --m_nOpenMenus;
  if (chosen == wxID_NONE) return;
  // The chosen command reaches the window as a normal menu command, once the menu is gone.
  CallAfter([this, chosen] {
    wxCommandEvent command(wxEVT_MENU, chosen);
    command.SetEventObject(this);
    ProcessWindowEvent(command);
  });
}

void CMainDlg::OnFileOpen(wxCommandEvent&) { m_load.Open(*m_pHost); }

void CMainDlg::OnFileClose(wxCommandEvent&) {
  phoneTable.Clear();
  ApplyWindowState(*m_pHost, WindowState::kAfterClose);
}

void CMainDlg::OnExit(wxCommandEvent&) { Close(); }

void CMainDlg::OnRunCommand(wxCommandEvent& event) {
  const std::optional<RunCommand> run = RunCommandFor(CommandOf(event.GetId()));
  if (!run) return;
  auto dialog = [this](UpdateSettingOptions& options) {
    CUpdateSettingDlg window(this, options);
    m_pHost->SetOwner(&window);
    const int result = window.ShowModal();
    m_pHost->SetOwner(nullptr);
    return result == wxID_OK;
  };
  auto firmwareDialog = [this](FirmwareOptions& options) {
    CFirmwareOptionDlg window(this, options);
    m_pHost->SetOwner(&window);
    const int result = window.ShowModal();
    m_pHost->SetOwner(nullptr);
    return result == wxID_OK;
  };
  auto wake = [this] { CallAfter(&CMainDlg::DrainRunEvents); };
  std::unique_ptr<RunBase> started =
      StartRunCommand(*run, m_pPhoneList->SelectedRows(), *m_pHost, dialog, wake, firmwareDialog);
  if (!started) return;
  m_pRun = std::move(started);
  OnRunStarted(static_cast<int>(WorkListRows().size()));
}

void CMainDlg::OnRestoreFromBackup(wxCommandEvent&) {
  std::unique_ptr<RunBase> started =
      StartRestoreCommand(*m_pHost, [this] { CallAfter(&CMainDlg::DrainRunEvents); });
  if (!started) return;
  const int phones = static_cast<int>(static_cast<RestoreRun&>(*started).Phones());
  m_pRun = std::move(started);
  OnRunStarted(phones);
}

void CMainDlg::OnCreateTemplate(wxCommandEvent&) {
  CPhoneListDlg window(this, *m_pHost);
  m_pHost->SetOwner(&window);
  window.ShowModal();
  m_pHost->SetOwner(nullptr);
}

void CMainDlg::OnAbout(wxCommandEvent&) {
  CAboutDlg dialog(this);
  dialog.ShowModal();
}

void CMainDlg::OnHelp(wxCommandEvent&) {
  CHelpDlg dialog(this);
  dialog.ShowModal();
}

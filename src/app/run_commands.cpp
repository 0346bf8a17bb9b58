/*
 * Turns a front end's command into a run that has already started, or nullptr when any step
 * declines. Each step can end the command: the idle check, the work list, the dialog that yields
 * the plan, then Start. The new run is owned by a local pointer until it is returned, so a refused
 * Start simply destroys it.
 */
#include "app/run_commands.h"

#include "app/compare_run.h"
#include "app/firmware_loader_check.h"
#include "app/restore_run.h"
#include "app/session.h"
#include "platform/ui_host.h"

std::unique_ptr<RunBase> StartRunCommand(Session& session, RunCommand command,
                                         const std::vector<int>& selectedRows, UiHost& host,
                                         const SettingDialog& settingDialog,
                                         std::function<void()> wake,
                                         const FirmwareDialog& firmwareDialog,
                                         std::vector<int>* workList) {
  // The commands are grayed while a run or pass 2 is active; a command that still arrives
  // (a key binding, a queued event) must not start a second run.
  if (!session.Idle()) return nullptr;
  // Built before any dialog opens, so a command with nothing to work on ends without asking the
  // user for options.
  std::optional<std::vector<int>> rows =
      BuildWorkList(session.phoneTable, command.choice, selectedRows, host);
  if (!rows) return nullptr;
  // Copied here because the rows are moved into the plan below; the caller gets them even if the
  // dialog is cancelled.
  if (workList != nullptr) *workList = *rows;
  if (command.kind == RunKind::kCompare || command.kind == RunKind::kSetting) {
    std::optional<RunPlan> plan = AskSettingPlan(session, host, settingDialog, std::move(*rows));
    if (!plan) return nullptr;
    std::unique_ptr<RunBase> run;
    if (command.kind == RunKind::kCompare) {
      auto compare = std::make_unique<CompareRun>(session, host);
      // Must come before Start: the run's thread may push its first event at once, and Push reads
      // the wake function without the lock.
      compare->Events().SetWake(std::move(wake));
      if (!compare->Start(std::move(*plan))) return nullptr;
      run = std::move(compare);
    } else {
      auto setting = std::make_unique<SettingRun>(session, host);
      setting->Events().SetWake(std::move(wake));
      if (!setting->Start(std::move(*plan))) return nullptr;
      run = std::move(setting);
    }
    return run;
  }
  // The firmware run starts only once its loader is there to be started.
  if (!CheckFirmwareLoader(host)) return nullptr;
  if (!firmwareDialog) return nullptr;
  std::optional<RunPlan> plan = AskFirmwarePlan(session, host, firmwareDialog, std::move(*rows));
  if (!plan) return nullptr;
  auto run = std::make_unique<FirmwareRun>(session, host);
  run->Events().SetWake(std::move(wake));
  if (!run->Start(std::move(*plan))) return nullptr;
  return run;
}

std::unique_ptr<RunBase> StartRestoreCommand(Session& session, UiHost& host,
                                             const std::string& folder, std::function<void()> wake,
                                             RestoreRun::Confirm confirm) {
  if (!session.Idle()) return nullptr;
  auto run = std::make_unique<RestoreRun>(session, host);
  run->Events().SetWake(std::move(wake));
  // Handed over before Start, because the question is put before the restore begins.
  run->SetConfirm(std::move(confirm));
  if (!run->Start(folder)) return nullptr;
  return run;
}

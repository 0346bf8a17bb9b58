/*
 * Turns load results and run activity into a few flags, then answers from those flags alone which
 * commands are enabled. The two permissions outlast a load that ends early, while loading and
 * running block commands on top of them. A separate mapping turns a chosen command into the kind
 * of run and the choice of phones.
 */
#include "window/menu_states.h"

#include "config/config_load.h"

void MenuStanding::OnLoadEnded(const LoadOutcome& outcome, int rows) {
  loading_ = false;
  // Only the loading flag is cleared for a load that never started; both permissions stay as the
  // previous load left them.
  if (outcome.result == LoadOutcome::kNotStarted) return;
  if (LoadEndedEarly(outcome)) {
    // With 12 rows still in the table both permissions stay as they were; with none there is
    // nothing to update, so both go.
    if (rows == 0) settingMayRun_ = firmwareMayRun_ = false;
    return;
  }
  settingMayRun_ = SettingRunMayStart(outcome, rows);
  firmwareMayRun_ = FirmwareRunMayStart(outcome, rows);
}

bool MenuStanding::Enabled(MenuCommand command) const {
  // Any activity but kIdle counts as running, so a run asked to stop keeps the other commands gray
  // until idle is reported.
  const bool running = run_ != RunActivity::kIdle;
  switch (command) {
    case MenuCommand::kOpen:
    case MenuCommand::kClose:
    case MenuCommand::kRestoreFromBackup:
      return !running && !loading_;
    case MenuCommand::kExit:
    case MenuCommand::kCreateTemplate:
      // loading_ is not consulted here, so these two stay enabled during a load.
      return !running;
    case MenuCommand::kUpdateSetting:
    case MenuCommand::kCompareWithPhones:
    case MenuCommand::kRefreshFromPhones:
      return !running && !loading_ && settingMayRun_;
    case MenuCommand::kUpdateFirmware:
      return !running && !loading_ && firmwareMayRun_;
    case MenuCommand::kStopRun:
      return IsStopEnabled(run_);
    default:
      // The context menu's entries: the menu shows as a whole or not at all
      // (DecideContextMenu).
      return true;
  }
}

std::optional<RunCommand> RunCommandFor(MenuCommand command) {
  switch (command) {
    case MenuCommand::kUpdateSetting:
    case MenuCommand::kUpdateAllSetting:
      return RunCommand{RunKind::kSetting, RunChoice::kAll};
    case MenuCommand::kUpdateFirmware:
    case MenuCommand::kUpdateAllFirmware:
      return RunCommand{RunKind::kFirmware, RunChoice::kAll};
    case MenuCommand::kUpdateFailureSetting:
      return RunCommand{RunKind::kSetting, RunChoice::kFailed};
    case MenuCommand::kUpdateFailureFirmware:
      return RunCommand{RunKind::kFirmware, RunChoice::kFailed};
    case MenuCommand::kUpdateSelectedSetting:
      return RunCommand{RunKind::kSetting, RunChoice::kSelected};
    case MenuCommand::kUpdateSelectedFirmware:
      return RunCommand{RunKind::kFirmware, RunChoice::kSelected};
    case MenuCommand::kCompareWithPhones:
    case MenuCommand::kCompareAllWithPhones:
      return RunCommand{RunKind::kCompare, RunChoice::kAll};
    case MenuCommand::kCompareFailureWithPhones:
      return RunCommand{RunKind::kCompare, RunChoice::kFailed};
    case MenuCommand::kCompareSelectedWithPhones:
      return RunCommand{RunKind::kCompare, RunChoice::kSelected};
    // Open, Stop, Refresh from Phones and Restore from Backup are among those that end here, so a
    // caller must test for a value before using it.
    default:
      return std::nullopt;
  }
}

#include "app/run_commands.h"

#include "app/firmware_loader_check.h"
#include "globals/telvira_globals.h"
#include "platform/ui_host.h"
#include "push/setting_run.h"

std::optional<RunCommand> RunCommandFor(int command) {
  switch (command) {
    case cmd::kUpdateSetting:
    case cmd::kUpdateAllSetting:
      return RunCommand{RunKind::kSetting, RunChoice::kAll};
    case cmd::kUpdateFirmware:
    case cmd::kUpdateAllFirmware:
      return RunCommand{RunKind::kFirmware, RunChoice::kAll};
    case cmd::kUpdateFailureSetting:
      return RunCommand{RunKind::kSetting, RunChoice::kFailed};
    case cmd::kUpdateFailureFirmware:
      return RunCommand{RunKind::kFirmware, RunChoice::kFailed};
    case cmd::kUpdateSelectedSetting:
      return RunCommand{RunKind::kSetting, RunChoice::kSelected};
    case cmd::kUpdateSelectedFirmware:
      return RunCommand{RunKind::kFirmware, RunChoice::kSelected};
    default:
      return std::nullopt;
  }
}

bool StartRunCommand(RunCommand command, const std::vector<int>& selectedRows, UiHost& host,
                     const SettingDialog& settingDialog) {
  // The commands are grayed while a run or pass 2 is active; a command that still arrives
  // (a key binding, a queued event) must not start a second worker over shared state.
  if (bBusy || bPass2Running) return false;
  if (!BuildWorkList(command.choice, selectedRows, host)) return false;
  if (command.kind == RunKind::kSetting) return StartSettingRun(host, settingDialog);
  // The firmware run starts only once its loader is there to be started.
  if (!CheckFirmwareLoader(host)) return false;
  return false;
}

#include "app/run_commands.h"

#include "app/compare_run.h"
#include "app/firmware_loader_check.h"
#include "app/restore_run.h"
#include "app/telvira_globals.h"
#include "config/command_numbers.h"
#include "platform/ui_host.h"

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
    case cmd::kCompareWithPhones:
    case cmd::kCompareAllWithPhones:
      return RunCommand{RunKind::kCompare, RunChoice::kAll};
    case cmd::kCompareFailureWithPhones:
      return RunCommand{RunKind::kCompare, RunChoice::kFailed};
    case cmd::kCompareSelectedWithPhones:
      return RunCommand{RunKind::kCompare, RunChoice::kSelected};
    default:
      return std::nullopt;
  }
}

std::unique_ptr<RunBase> StartRunCommand(RunCommand command, const std::vector<int>& selectedRows,
                                         UiHost& host, const SettingDialog& settingDialog,
                                         std::function<void()> wake,
                                         const FirmwareDialog& firmwareDialog) {
  // The commands are grayed while a run or pass 2 is active; a command that still arrives
  // (a key binding, a queued event) must not start a second worker over shared state.
  if (bBusy || bPass2Running) return nullptr;
  if (!BuildWorkList(command.choice, selectedRows, host)) return nullptr;
  if (command.kind == RunKind::kCompare) {
    auto run = std::make_unique<CompareRun>(host);
    run->Events().SetWake(std::move(wake));
    if (!run->Start(settingDialog)) return nullptr;
    return run;
  }
  if (command.kind == RunKind::kSetting) {
    auto run = std::make_unique<SettingRun>(host);
    run->Events().SetWake(std::move(wake));
    if (!run->Start(settingDialog)) return nullptr;
    return run;
  }
  // The firmware run starts only once its loader is there to be started.
  if (!CheckFirmwareLoader(host)) return nullptr;
  if (!firmwareDialog) return nullptr;
  auto run = std::make_unique<FirmwareRun>(host);
  run->Events().SetWake(std::move(wake));
  if (!run->Start(firmwareDialog)) return nullptr;
  return run;
}

std::unique_ptr<RunBase> StartRestoreCommand(UiHost& host, std::function<void()> wake,
                                             RestoreRun::Confirm confirm) {
  if (bBusy || bPass2Running) return nullptr;
  const std::optional<std::string> folder = host.ChooseFolder(strStartDir);
  if (!folder) return nullptr;
  auto run = std::make_unique<RestoreRun>(host);
  run->Events().SetWake(std::move(wake));
  run->SetConfirm(std::move(confirm));
  if (!run->Start(*folder)) return nullptr;
  return run;
}

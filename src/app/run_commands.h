// The eight commands that start a run (Tools > Update Setting / Update FirmWare and the six
// entries of the phone table's context menu): each builds its work list and starts the run of
// its kind. UI thread.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/firmware_run.h"
#include "app/restore_run.h"
#include "app/setting_run.h"
#include "app/work_list_builder.h"

class Session;
class UiHost;

enum class RunKind { kSetting, kFirmware, kCompare };

struct RunCommand {
  RunKind kind;
  RunChoice choice;
};

// Builds the work list from the session's phone table and, when it is not empty, starts the
// run over its plan: a setting or compare run after its dialog ended with OK; a firmware run
// once the loader program is present (beside the running program) and its dialog ended with
// OK (an empty dialog counts as Cancel). wake is the run's event wake-up
// (RunEventQueue::SetWake). The started run, or nullptr when none started. workList, when
// given, receives the rows the command took (whether its dialog then ended with OK or not).
std::unique_ptr<RunBase> StartRunCommand(Session& session, RunCommand command,
                                         const std::vector<int>& selectedRows, UiHost& host,
                                         const SettingDialog& settingDialog,
                                         std::function<void()> wake = {},
                                         const FirmwareDialog& firmwareDialog = {},
                                         std::vector<int>* workList = nullptr);

// File > Restore from Backup...: starts the restore of the phones of the backup folder the
// front end chose (its chooser starts in the start directory). The started run, or nullptr
// when none started (a run is busy, the folder is no backup folder: the user has been told).
// confirm, when given, is asked before the restore starts (RestoreRun::SetConfirm).
std::unique_ptr<RunBase> StartRestoreCommand(Session& session, UiHost& host,
                                             const std::string& folder,
                                             std::function<void()> wake = {},
                                             RestoreRun::Confirm confirm = {});

// The eight commands that start a run (Tools > Update Setting / Update FirmWare and the six
// entries of the phone table's context menu): each builds its work list and starts the run of
// its kind. UI thread.
#pragma once
#include <functional>
#include <optional>
#include <vector>

#include "app/work_list_builder.h"

class UiHost;
class UpdateSettingOptions;

enum class RunKind { kSetting, kFirmware };

struct RunCommand {
  RunKind kind;
  RunChoice choice;
};

// The run a command number starts; nothing for any other command.
std::optional<RunCommand> RunCommandFor(int command);

// Shows the Update Setting Option dialog over the options; false when it ended with Cancel.
using SettingDialog = std::function<bool(UpdateSettingOptions&)>;

// Builds the work list and, when it is not empty, starts the run: a setting run after the
// dialog ended with OK; a firmware run only once the loader program is present. True when a
// run was started.
bool StartRunCommand(RunCommand command, const std::vector<int>& selectedRows, UiHost& host,
                     const SettingDialog& settingDialog);

// The main window's commands as states, not numbers: which commands the load, File > Close and
// the run leave enabled, and which run each run command starts. The window keeps one
// MenuStanding, tells it its events (a load started or ended, File > Close, the run's activity)
// and shows what Enabled says on its menus (ui/command_ids.h gives each command its id).
// UI thread.
#pragma once
#include <array>
#include <optional>

#include "app/main_window_rules.h"
#include "app/run_commands.h"

struct LoadOutcome;

enum class MenuCommand {
  kOpen,
  kClose,
  kExit,
  kCreateTemplate,
  kUpdateSetting,
  kUpdateFirmware,
  kStopRun,
  kCompareWithPhones,
  kRefreshFromPhones,
  kRestoreFromBackup,
  // The context menu's run entries.
  kUpdateAllSetting,
  kUpdateAllFirmware,
  kUpdateFailureSetting,
  kUpdateFailureFirmware,
  kUpdateSelectedSetting,
  kUpdateSelectedFirmware,
  kCompareAllWithPhones,
  kCompareFailureWithPhones,
  kCompareSelectedWithPhones,
};

// The menu bar's commands whose state follows the window's standing (About, Help and Open
// Update Log have rules of their own).
inline constexpr std::array<MenuCommand, 10> kStandingCommands = {MenuCommand::kOpen,
                                                                  MenuCommand::kClose,
                                                                  MenuCommand::kExit,
                                                                  MenuCommand::kCreateTemplate,
                                                                  MenuCommand::kUpdateSetting,
                                                                  MenuCommand::kUpdateFirmware,
                                                                  MenuCommand::kStopRun,
                                                                  MenuCommand::kCompareWithPhones,
                                                                  MenuCommand::kRefreshFromPhones,
                                                                  MenuCommand::kRestoreFromBackup};

// Where the window stands, as its commands follow it. A window that has just opened has no
// load: Update Setting and Update FirmWare are gray, everything else that no run needs is
// enabled.
class MenuStanding {
 public:
  // File > Open or Open Recent took a file: until the load ends (pass 1, then pass 2 on its own
  // thread) Open, Close, Update Setting and Update FirmWare are gray: the load's thread fills
  // and reads the table, which nothing else may empty or replace meanwhile.
  void OnLoadStarted() { loading_ = true; }
  // The load's end, with its outcome and the rows the table holds now. A load that read the
  // file's lines lets a firmware run start when it gave phones, a setting run only when their
  // checks passed too; a load that ended before (the file could not be read, no update log, no
  // header) gives back Open only, and leaves the updates as they were unless the table is empty.
  void OnLoadEnded(const LoadOutcome& outcome, int rows);
  // From a load's start until its end has been taken in here.
  bool Loading() const { return loading_; }
  // File > Close emptied the table: nothing to update. Not during a load, which Close waits for.
  void OnFileClosed() {
    if (!loading_) settingMayRun_ = firmwareMayRun_ = false;
  }
  // The window's run started, was asked to stop or ended (RunWatch::Activity).
  void OnRunActivity(RunActivity activity) { run_ = activity; }

  // Whether the command is enabled now. Compare with Phones follows Update Setting (it reads
  // what a setting run would write), Refresh from Phones follows Compare, Restore from Backup
  // follows Open (neither needs a loaded file, both wait for a run). A run grays the commands
  // that could disturb it until it ends; Stop is enabled while it goes on unstopped. The
  // context menu's entries are never grayed: the menu shows as a whole or not at all.
  bool Enabled(MenuCommand command) const;

 private:
  bool loading_ = false;
  bool settingMayRun_ = false;
  bool firmwareMayRun_ = false;
  RunActivity run_ = RunActivity::kIdle;
};

// The run a command starts; nothing for a command that starts none.
std::optional<RunCommand> RunCommandFor(MenuCommand command);

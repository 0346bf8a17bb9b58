// The main window's command numbers (its menu and resource ids) and their wx ids. The wx ids are
// the command numbers, except that wx menu ids stop below 0x7FFF: the commands from 32768 up
// (About, Update FirmWare and the context menu's entries) are moved down by 10000 into ids that
// nothing else uses. The headless rules name the commands (MenuCommand); MenuCommandNumber
// gives each its number.
#pragma once
#include <optional>

#include "window/menu_states.h"

namespace cmd {
inline constexpr int kExit = 3;
inline constexpr int kClose = 1000;
inline constexpr int kCreateTemplate = 1002;
inline constexpr int kOpen = 1328;
inline constexpr int kUpdateSetting = 1330;
inline constexpr int kHelp = 1331;
inline constexpr int kAbout = 32777;
inline constexpr int kUpdateFirmware = 32779;
inline constexpr int kUpdateAllSetting = 32780;
inline constexpr int kUpdateAllFirmware = 32781;
inline constexpr int kUpdateFailureSetting = 32782;
inline constexpr int kUpdateFailureFirmware = 32783;
inline constexpr int kUpdateSelectedSetting = 32784;
inline constexpr int kUpdateSelectedFirmware = 32785;
// Tools > Stop Run: the run in progress updates no further phone.
inline constexpr int kStopRun = 32786;
// Tools > Compare with Phones and the context menu's compare entries: what a setting run would
// change, nothing written.
inline constexpr int kCompareWithPhones = 1332;
inline constexpr int kCompareAllWithPhones = 32787;
inline constexpr int kCompareFailureWithPhones = 32788;
inline constexpr int kCompareSelectedWithPhones = 32789;
// File > Restore from Backup...: a backup folder's blocks back on their phones.
inline constexpr int kRestoreFromBackup = 1333;
// File > Open Update Log: the update log the last load or run wrote, in the desktop's viewer.
inline constexpr int kOpenUpdateLog = 1334;
// File > Refresh from Phones...: the loaded file's rows with what their phones hold, written to
// a file of the user's choice; nothing is written to any phone.
inline constexpr int kRefreshFromPhones = 1335;
}  // namespace cmd

struct MenuCommandId {
  MenuCommand command;
  int number;
};
inline constexpr MenuCommandId kMenuCommandIds[] = {
    {MenuCommand::kOpen, cmd::kOpen},
    {MenuCommand::kClose, cmd::kClose},
    {MenuCommand::kExit, cmd::kExit},
    {MenuCommand::kCreateTemplate, cmd::kCreateTemplate},
    {MenuCommand::kUpdateSetting, cmd::kUpdateSetting},
    {MenuCommand::kUpdateFirmware, cmd::kUpdateFirmware},
    {MenuCommand::kStopRun, cmd::kStopRun},
    {MenuCommand::kCompareWithPhones, cmd::kCompareWithPhones},
    {MenuCommand::kRefreshFromPhones, cmd::kRefreshFromPhones},
    {MenuCommand::kRestoreFromBackup, cmd::kRestoreFromBackup},
    {MenuCommand::kUpdateAllSetting, cmd::kUpdateAllSetting},
    {MenuCommand::kUpdateAllFirmware, cmd::kUpdateAllFirmware},
    {MenuCommand::kUpdateFailureSetting, cmd::kUpdateFailureSetting},
    {MenuCommand::kUpdateFailureFirmware, cmd::kUpdateFailureFirmware},
    {MenuCommand::kUpdateSelectedSetting, cmd::kUpdateSelectedSetting},
    {MenuCommand::kUpdateSelectedFirmware, cmd::kUpdateSelectedFirmware},
    {MenuCommand::kCompareAllWithPhones, cmd::kCompareAllWithPhones},
    {MenuCommand::kCompareFailureWithPhones, cmd::kCompareFailureWithPhones},
    {MenuCommand::kCompareSelectedWithPhones, cmd::kCompareSelectedWithPhones},
};

constexpr int MenuCommandNumber(MenuCommand command) {
  for (const MenuCommandId& id : kMenuCommandIds)
    if (id.command == command) return id.number;
  return 0;
}
// The named command of a command number; nothing for one the rules do not name (About, Help).
constexpr std::optional<MenuCommand> MenuCommandOf(int number) {
  for (const MenuCommandId& id : kMenuCommandIds)
    if (id.number == number) return id.command;
  return std::nullopt;
}

inline constexpr int kHighCommandShift = 10000;

constexpr int WxId(int command) {
  return command >= 0x8000 ? command - kHighCommandShift : command;
}
constexpr int CommandOf(int wxId) {
  return wxId >= 0x8000 - kHighCommandShift && wxId < 0x8000 ? wxId + kHighCommandShift : wxId;
}

// The main window's command numbers (its menu and resource ids). Loads enable and gray Open and
// the two update commands, runs take the six commands that could disturb them, the window maps
// them to its menus; UiHost::EnableCommand takes them.
#pragma once

// Command numbers of the main window's menus, shared by the core and the windows.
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

// The command that has no enabling of its own and follows this one's; 0 for none. Compare
// with Phones may run exactly when Update Setting may (it reads what that would write), and
// Refresh from Phones when Compare may; Restore from Backup whenever Open may (neither needs a
// loaded file, both wait for a run).
constexpr int CommandFollowing(int command) {
  switch (command) {
    case cmd::kUpdateSetting:
      return cmd::kCompareWithPhones;
    case cmd::kCompareWithPhones:
      return cmd::kRefreshFromPhones;
    case cmd::kOpen:
      return cmd::kRestoreFromBackup;
    default:
      return 0;
  }
}

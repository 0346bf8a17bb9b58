// The main window's menu bar (129) and the phone table's context menu (134). UI thread.
#pragma once
#include <string>
#include <vector>

class wxMenuBar;
class wxMenu;

// File > Open Recent's entries: ids kRecentFileId, kRecentFileId + 1, ...
inline constexpr int kRecentFileId = 1410;
// Ctrl+F: the filter field takes the keyboard.
inline constexpr int kFocusFilterId = 1420;
// The File menu's Open Recent submenu.
inline constexpr int kOpenRecentId = 1421;

wxMenuBar* CreateMainMenuBar();
// The popup of menu 134: the six run commands in their order, with two separators.
wxMenu* CreateContextMenu();
// Fills File > Open Recent with the files, newest first (grayed when there is none).
void ShowRecentFiles(wxMenuBar& bar, const std::vector<std::string>& files);

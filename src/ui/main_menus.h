// The main window's menu bar (129) and the phone table's context menu (134). UI thread.
#pragma once

class wxMenuBar;
class wxMenu;

wxMenuBar* CreateMainMenuBar();
// The popup of menu 134: the six run commands in their order, with two separators.
wxMenu* CreateContextMenu();

#include "ui/main_menus.h"

#include <wx/menu.h>

#include "config/command_numbers.h"
#include "platform/ui_host.h"
#include "ui/command_ids.h"

wxMenuBar* CreateMainMenuBar() {
  auto* file = new wxMenu;
  file->Append(WxId(cmd::kOpen), "&Open");
  file->Append(WxId(cmd::kClose), "&Close");
  file->AppendSeparator();
  file->Append(WxId(cmd::kExit), "&Exit");

  auto* tools = new wxMenu;
  tools->Append(WxId(cmd::kUpdateSetting), "Update &Setting");
  tools->Append(WxId(cmd::kUpdateFirmware), "Update &FirmWare");
  // Ctrl+. stops as it does on other desktops; Esc stays the window's close.
  tools->Append(WxId(cmd::kStopRun), "Sto&p Run\tCtrl+.");
  tools->AppendSeparator();
  tools->Append(WxId(cmd::kCreateTemplate), "Create &Template");

  auto* help = new wxMenu;
  help->Append(WxId(cmd::kAbout), "&About");
  help->AppendSeparator();
  help->Append(WxId(cmd::kHelp), "&Help");

  auto* bar = new wxMenuBar;
  bar->Append(file, "&File");
  bar->Append(tools, "&Tools");
  bar->Append(help, "&Help");
  return bar;
}

wxMenu* CreateContextMenu() {
  auto* menu = new wxMenu;
  menu->Append(WxId(cmd::kUpdateAllSetting), "update all setting");
  menu->Append(WxId(cmd::kUpdateAllFirmware), "update all firmware");
  menu->AppendSeparator();
  menu->Append(WxId(cmd::kUpdateFailureSetting), "update failure setting");
  menu->Append(WxId(cmd::kUpdateFailureFirmware), "update failure firmware");
  menu->AppendSeparator();
  menu->Append(WxId(cmd::kUpdateSelectedSetting), "update selected setting");
  menu->Append(WxId(cmd::kUpdateSelectedFirmware), "update selected firmware");
  return menu;
}

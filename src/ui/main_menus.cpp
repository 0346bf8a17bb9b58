#include "ui/main_menus.h"

#include <wx/menu.h>

#include "platform/ui_host.h"

wxMenuBar* CreateMainMenuBar() {
  auto* file = new wxMenu;
  file->Append(cmd::kOpen, "&Open");
  file->Append(cmd::kClose, "&Close");
  file->AppendSeparator();
  file->Append(cmd::kExit, "&Exit");

  auto* tools = new wxMenu;
  tools->Append(cmd::kUpdateSetting, "Update &Setting");
  tools->Append(cmd::kUpdateFirmware, "Update &FirmWare");
  tools->AppendSeparator();
  tools->Append(cmd::kCreateTemplate, "Create &Template");

  auto* help = new wxMenu;
  help->Append(cmd::kAbout, "&About");
  help->AppendSeparator();
  help->Append(cmd::kHelp, "&Help");

  auto* bar = new wxMenuBar;
  bar->Append(file, "&File");
  bar->Append(tools, "&Tools");
  bar->Append(help, "&Help");
  return bar;
}

wxMenu* CreateContextMenu() {
  auto* menu = new wxMenu;
  menu->Append(cmd::kUpdateAllSetting, "update all setting");
  menu->Append(cmd::kUpdateAllFirmware, "update all firmware");
  menu->AppendSeparator();
  menu->Append(cmd::kUpdateFailureSetting, "update failure setting");
  menu->Append(cmd::kUpdateFailureFirmware, "update failure firmware");
  menu->AppendSeparator();
  menu->Append(cmd::kUpdateSelectedSetting, "update selected setting");
  menu->Append(cmd::kUpdateSelectedFirmware, "update selected firmware");
  return menu;
}

/*
 * Builds the main window's menu bar and the phone table's context menu, and refills the list of
 * recent files. Entries carry ids made by WxId from the command constants, so a choice arrives as
 * a command id and nothing here carries it out. The Open Recent submenu starts empty and is found
 * again by its own id, so the bar must exist before the list can be shown.
 */
#include "ui/main_menus.h"

#include <wx/filename.h>
#include <wx/menu.h>

#include "platform/ui_host.h"
#include "ui/command_ids.h"
#include "ui/display_text.h"

wxMenuBar* CreateMainMenuBar() {
  auto* file = new wxMenu;
  file->Append(WxId(cmd::kOpen), "&Open\tCtrl+O");
  // AppendSubMenu takes no id, so it is set afterwards; ShowRecentFiles finds the item by it.
  file->AppendSubMenu(new wxMenu, "Open &Recent")->SetId(kOpenRecentId);
  file->Append(WxId(cmd::kOpenUpdateLog), "Open Update &Log\tCtrl+L");
  file->Append(WxId(cmd::kClose), "&Close\tCtrl+W");
  file->Append(WxId(cmd::kRestoreFromBackup), "&Restore from Backup...");
  file->Append(WxId(cmd::kRefreshFromPhones), "Refresh from &Phones...");
  file->AppendSeparator();
  file->Append(WxId(cmd::kExit), "&Exit\tCtrl+Q");

  auto* tools = new wxMenu;
  tools->Append(WxId(cmd::kUpdateSetting), "Update &Setting\tCtrl+U");
  tools->Append(WxId(cmd::kUpdateFirmware), "Update &FirmWare\tCtrl+Shift+U");
  tools->Append(WxId(cmd::kCompareWithPhones), "&Compare with Phones\tCtrl+D");
  // Ctrl+. stops as it does on other desktops; Esc stays the window's close.
  tools->Append(WxId(cmd::kStopRun), "Sto&p Run\tCtrl+.");
  tools->AppendSeparator();
  tools->Append(WxId(cmd::kCreateTemplate), "Create &Template");

  auto* help = new wxMenu;
  help->Append(WxId(cmd::kAbout), "&About");
  help->AppendSeparator();
  help->Append(WxId(cmd::kHelp), "&Help\tF1");

  auto* bar = new wxMenuBar;
  bar->Append(file, "&File");
  bar->Append(tools, "&Tools");
  bar->Append(help, "&Help");
  return bar;
}

// The menu belongs to no menu bar, so the caller owns it and must delete it after use.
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
  menu->AppendSeparator();
  menu->Append(WxId(cmd::kCompareAllWithPhones), "compare all with phones");
  menu->Append(WxId(cmd::kCompareFailureWithPhones), "compare failure with phones");
  menu->Append(WxId(cmd::kCompareSelectedWithPhones), "compare selected with phones");
  return menu;
}

namespace {
// A menu label takes "&" as the mark of its key.
wxString Escaped(wxString text) {
  // "R&D.csv" becomes "R&&D.csv", which the menu shows as "R&D.csv"; a single "&" would vanish and
  // mark the D as a key.
  text.Replace("&", "&&");
  return text;
}
}  // namespace

// Replaces the whole list on each call, so repeated calls leave no old or doubled entries.
void ShowRecentFiles(wxMenuBar& bar, const std::vector<std::string>& files) {
  wxMenuItem* recent = bar.FindItem(kOpenRecentId);
  if (recent == nullptr || recent->GetSubMenu() == nullptr) return;
  wxMenu* menu = recent->GetSubMenu();
  while (menu->GetMenuItemCount() > 0) menu->Destroy(menu->FindItemByPosition(0));
  for (std::size_t i = 0; i < files.size(); ++i) {
    // "&1 fleet.csv  (/home/admin/fleets)": the number is the key, the name comes first.
    const wxFileName name(PathText(files[i]));
    // Ids follow the order of files: the third path gets kRecentFileId + 2 and the label number 3,
    // so an id less kRecentFileId is the path's index.
    menu->Append(kRecentFileId + static_cast<int>(i),
                 wxString::Format("&%zu %s  (%s)", i + 1, Escaped(name.GetFullName()),
                                  Escaped(name.GetPath())));
  }
  // With no files the submenu would open empty, so its item is greyed.
  recent->Enable(!files.empty());
}

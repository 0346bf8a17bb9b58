// The one warning a program gives when its per-user settings cannot be saved (a settings folder
// that is read-only, full or not a folder): the program goes on without remembering its choices.
#pragma once
#include <string>

class UiHost;

// "Settings cannot be saved in <folder>; ..." for the current settings root.
std::string SettingsCannotBeSavedText();
// From now on the first failed settings write of this process shows the warning through host,
// once; nullptr stops it (before the host goes away). Front ends call it at start-up.
void WarnWhenSettingsCannotBeSaved(UiHost* host);

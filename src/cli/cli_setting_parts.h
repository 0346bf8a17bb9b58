// What `push` and `diff` share before their runs: the --parts list, and the Update Setting
// Option dialog filled as a user who loads the address file and ticks the parts would fill it.
// Main thread.
#pragma once
#include <string>
#include <string_view>

class UpdateSettingOptions;

struct SettingParts {
  bool config = true, phoneBook = false, fdb = false;
  std::string addressFile;
};

// "config,phonebook,fdb" in any choice; false (with the reason) for an unknown part.
bool ParseSettingParts(std::string_view text, SettingParts& parts, std::string& error);

// Loads the address file (when given) into options and ticks the parts. False when the dialog
// is to end with Cancel; status is then the exit status when there is a reason to report.
bool FillSettingOptions(const char* command, const SettingParts& parts,
                        UpdateSettingOptions& options, int& status);

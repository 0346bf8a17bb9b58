// UpdateSettingOptions: the logic of the Update Setting Option dialog (resource 131), without
// widgets. The dialog moves its check boxes into the three values before OnButtonOk, and
// shows AddressPath() and the two enabled states after each load. UI thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "push/push_state.h"

struct ConfigState;
class UiHost;

// Control numbers of dialog 131.
namespace update_setting_dlg {
inline constexpr int kDialogId = 131;
inline constexpr int kUpdateConfig = 1006;     // "Update PhoneConfig"
inline constexpr int kUpdatePhoneBook = 1007;  // "Update Address PhoneBook"
inline constexpr int kUpdateFdb = 1008;        // "Update FDB"
inline constexpr int kAddressPath = 1014;      // read-only edit: the loaded address file
inline constexpr int kOpenAddressFile = 1015;  // "Open Address CSV File"
inline constexpr int kOk = 1013;               // "&OK"
inline constexpr int kCancel = 2;              // "&Cancel"
}  // namespace update_setting_dlg

class UpdateSettingOptions {
 public:
  // An address file loads into the buffers of push (those the run will write), in the encoding
  // config's loads take; its report goes into config's update log.
  UpdateSettingOptions(UiHost& ui, PushState& push, const ConfigState& config);

  // Values of check boxes 1006, 1008 and 1007; 0 until the dialog hands them over.
  int nUpdateConfig = 0;
  int nUpdateFdb = 0;
  int nUpdatePhoneBook = 0;
  // "Skip phones already in line": 1 when a phone whose block would not change is not written.
  // Starts as the window left it last time (0 on first use); the window remembers its choice
  // with RememberSkipUnchanged, the CLI sets it for one run only.
  int nSkipUnchanged = 0;
  void RememberSkipUnchanged();
  // "Stop at each phone's error box": 1 (the first time) when a phone's box waits for the user;
  // 0 when its text goes into the window's problems list and the run goes on. Remembered with
  // RememberStopAtPhoneBox.
  int nStopAtPhoneBox = 1;
  void RememberStopAtPhoneBox();
  // The choice as it was remembered last, for the runs that ask for no parts (a restore).
  static bool RememberedStopAtPhoneBox();

  // How many phones the run updates at once, 1 to 100 (1: one after another). The dialog shows
  // PhonesAtOnce() and hands its field back through SetPhonesAtOnce, which clamps the value and
  // remembers it in the profile for the next run.
  static constexpr int kMinPhonesAtOnce = 1;
  static constexpr int kMaxPhonesAtOnce = 100;
  int PhonesAtOnce() const { return phonesAtOnce_; }
  void SetPhonesAtOnce(int phones);

  bool IsPhoneBookEnabled() const { return phoneBookEnabled_; }    // check box 1007
  bool IsFdbEnabled() const { return fdbEnabled_; }                // check box 1008
  const std::string& AddressPath() const { return addressPath_; }  // edit box 1014

  // Button 1015: the file its chooser starts with, the one chosen last.
  static std::string ProposedAddressFile();
  // The chooser's answer: a chosen file is loaded (LoadAddressFile); nothing (cancelled)
  // changes nothing.
  void OnAddressFileChosen(const std::optional<std::string>& chosen);
  // Everything after the file choice: remembers the path, checks the file against the update
  // log file's report, and on success fills both buffers and the phone-book count.
  void LoadAddressFile(const std::string& fullPath);
  // Button 1013: true when the dialog may end with OK; false (after a message) when no part
  // is ticked.
  bool OnButtonOk();

 private:
  UiHost& ui_;
  PushState& push_;
  const ConfigState& config_;
  bool phoneBookEnabled_ = false;
  bool fdbEnabled_ = false;
  std::string addressPath_;
  int phonesAtOnce_;
};

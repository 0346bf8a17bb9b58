// PhoneListRules: the logic of the Phone List window (dialog 130) without widgets: its three
// file buttons with their questions and error texts, and the interface chooser. The window
// moves data between its controls and this. UI thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "discovery/phone_reply.h"
#include "link/local_address.h"
#include "platform/text_encoding.h"

class UiHost;

// Control numbers of dialog 130.
namespace phone_list_dlg {
inline constexpr int kDialogId = 130;
inline constexpr int kPhoneList = 1002;
inline constexpr int kCreateTemplateConfig = 1003;
inline constexpr int kSaveAllInfo = 1004;
inline constexpr int kRefresh = 1005;
inline constexpr int kCreateTemplateAddress = 1006;
inline constexpr int kInterface = 1007;  // the interface chooser beside the list
// "Read &Settings...": the listed phones' settings read into a configuration file.
inline constexpr int kReadSettings = 1008;
inline constexpr int kClose = 2;
}  // namespace phone_list_dlg

inline constexpr const char* kNoPhoneQuestion =
    "None online phone found, pls check phones and network are ok.\n\n"
    "would you like create a static template config file?";
inline constexpr const char* kWriteFileError = "Write file Error!";
inline constexpr const char* kWriteLogFileError = "Write Log file Error!";

// The save-file dialog: proposes proposedName (may be empty), with the default extension and
// filter given; the folder must exist. The chosen path, or nothing when cancelled.
using SaveFileChooser = std::function<std::optional<std::string>(
    const std::string& proposedName, const std::string& defaultExtension,
    const std::string& filter)>;

// One entry of the interface chooser.
struct InterfaceChoice {
  std::string label;          // "eth0  192.168.1.10"
  std::uint32_t address = 0;  // network order
};

// The version report's path: a file name without an extension gets ".log" (a name ending in a
// dot gets "log"); any other name is kept.
std::string WithLogExtension(const std::string& path);

// A template's path after the save dialog: the format picked in its filter (pattern "*.xlsx")
// decides when the name still ends as proposed (".csv") or has no extension; a name the user
// gave another extension keeps it.
std::string WithChosenTemplateFormat(const std::string& path, const std::string& pattern);

class PhoneListRules {
 public:
  // listRows gives the rows the list shows now; it is asked again where the window counts them.
  // The files are written in encoding (that of the loaded configuration file).
  PhoneListRules(UiHost& ui, TextEncoding encoding, SaveFileChooser chooseSaveFile,
                 std::function<std::vector<PhoneRow>()> listRows);

  void OnCreateTemplateConfig();   // button 1003
  void OnCreateTemplateAddress();  // button 1006
  void OnSaveAllInfo();            // button 1004

 private:
  UiHost& ui_;
  TextEncoding encoding_;
  SaveFileChooser chooseSaveFile_;
  std::function<std::vector<PhoneRow>()> listRows_;
};

// The chooser's entries (up, IPv4, not loopback) and the index of the one in use (the local
// address, network order); -1 when it is none of them.
std::vector<InterfaceChoice> InterfaceChoices(const std::vector<NetInterface>& interfaces);
int ChoiceIndexOf(const std::vector<InterfaceChoice>& choices, std::uint32_t localAddress);
// Remembers the chosen address as the profile's local address; the next Refresh uses it.
bool RememberInterfaceChoice(const InterfaceChoice& choice);

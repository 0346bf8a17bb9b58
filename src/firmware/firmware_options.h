// FirmwareOptions: the logic of the Update Firmware Option dialog (template 132), without
// widgets: the number of update threads (5 at every opening), the image chosen in this opening
// (none at first), OK enabled only once a file was chosen, and the range check of OK. The
// dialog shows FirmwarePath() and IsOkEnabled() after each choice. UI thread only.
#pragma once
#include <optional>
#include <string>

class UiHost;

// Control numbers of dialog 132.
namespace firmware_option_dlg {
inline constexpr int kDialogId = 132;
inline constexpr int kOpenFirmware = 1016;  // "Open &Firmware"
inline constexpr int kFirmwarePath = 1017;  // read-only edit: the chosen image
inline constexpr int kUpdateThreads = 1018;
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
}  // namespace firmware_option_dlg

inline constexpr const char* kFirmwareChooserFilter =
    "Binary files (*.bin)|*.bin|All files (*.*)|*.*||";
inline constexpr const char* kFirmwareDefaultName = "1Mflash.bin";

// The number an integer edit holds: optional blanks, an optional sign and decimal digits,
// optional blanks; nothing for any other text or a number beyond int.
std::optional<int> IntegerFieldValue(const std::string& text);

class FirmwareOptions {
 public:
  explicit FirmwareOptions(UiHost& ui) : m_ui(ui) {}

  int nUpdateThreads = 5;  // control 1018

  const std::string& FirmwarePath() const { return m_strFirmwarePath; }  // control 1017
  bool IsOkEnabled() const { return m_bOkEnabled; }

  // Button 1016: the chooser starts at profile value ProgramUpdate/SrcName; a confirmed file
  // is remembered there and enables OK; a cancelled chooser empties the path and leaves OK off.
  void OnOpenFirmware();
  // OK with the text of control 1018: true when the dialog may close with OK (nUpdateThreads
  // then holds 1 ... 20); false after the range message, the dialog staying open.
  bool OnButtonOk(const std::string& updateThreadsText);

 private:
  UiHost& m_ui;
  std::string m_strFirmwarePath;
  bool m_bOkEnabled = false;
};

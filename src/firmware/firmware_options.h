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
  explicit FirmwareOptions(UiHost& ui) : ui_(ui) {}

  int nUpdateThreads = 5;  // control 1018

  const std::string& FirmwarePath() const { return firmwarePath_; }  // control 1017
  bool IsOkEnabled() const { return okEnabled_; }

  // Button 1016: the file its chooser starts with, profile value ProgramUpdate/SrcName.
  static std::string ProposedFirmwareFile();
  // The chooser's answer: a confirmed file is remembered there and enables OK; nothing (the
  // chooser was cancelled) empties the path and leaves OK off.
  void OnFirmwareChosen(const std::optional<std::string>& chosen);
  // The image named without a chooser (a command line): remembered and enabling OK as a
  // confirmed choice does; a relative path is made absolute from the current folder.
  void TakeFirmwarePath(const std::string& path);
  // OK with the text of control 1018: true when the dialog may close with OK (nUpdateThreads
  // then holds 1 ... 20); false after the range message, the dialog staying open.
  bool OnButtonOk(const std::string& updateThreadsText);

 private:
  void Choose(const std::string& path);

  UiHost& ui_;
  std::string firmwarePath_;
  bool okEnabled_ = false;
};

// UiHost: what the headless core needs of the main window. The wx window implements it,
// telvira-cli implements it on the terminal, tests implement it with a script of answers.
#pragma once
#include <optional>
#include <string>

enum class MessageStyle { kPlain, kInformation, kError, kQuestion };
enum class MessageAnswer { kOk, kCancel, kYes, kNo };

// What the core may run is said by states (a load's LoadOutcome, the session's bBusy): each
// front end shows them in its own way (the window's menus), never through its host.
class UiHost {
 public:
  virtual ~UiHost() = default;

  // A modal message box. Any thread; blocks the calling thread until the user answers.
  // Question boxes offer Yes and No; the others offer OK.
  virtual MessageAnswer ShowMessage(const std::string& text, MessageStyle style) = 0;

  // A message box that one phone of a run raises; phone names it ("00:1f:c6:00:01:05 at
  // 192.168.1.105"). Blocks only the calling worker. While several phones run at once the box
  // must say which phone it is about, so the default shows the phone under the text; with one
  // phone at a time the text is shown as it is.
  virtual MessageAnswer ShowPhoneMessage(const std::string& text, const std::string& phone,
                                         bool severalAtOnce, MessageStyle style) {
    return ShowMessage(severalAtOnce ? text + "\n\nPhone " + phone : text, style);
  }

  // The open-file chooser: filter as "CSVfile|*.csv||", default extension "*.csv", starting
  // with initialPath; the chosen file and its folder must exist. UI thread only.
  // Returns the chosen full path, or nothing when the user cancelled.
  virtual std::optional<std::string> ChooseOpenFile(const std::string& initialPath,
                                                    const std::string& filter,
                                                    const std::string& defaultExtension) = 0;

  // The folder chooser, starting in initialFolder; the chosen folder must exist. UI thread
  // only. Nothing when the user cancelled (or the host has no chooser).
  virtual std::optional<std::string> ChooseFolder(const std::string& /*initialFolder*/) {
    return std::nullopt;
  }
};

// A host that has message boxes only: no file to choose (a program without a main window of
// its own, such as the loader).
class MessageOnlyUiHost : public UiHost {
 public:
  std::optional<std::string> ChooseOpenFile(const std::string&, const std::string&,
                                            const std::string&) override {
    return std::nullopt;
  }
};

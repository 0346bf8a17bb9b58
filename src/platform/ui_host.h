// UiHost: what the headless core needs of the main window. The wx window implements it,
// telvira-cli implements it on the terminal, tests implement it with a script of answers.
#pragma once
#include <optional>
#include <string>

#include "platform/question.h"

// What the core may run is said by states (a load's LoadOutcome, the session's bBusy): each
// front end shows them in its own way (the window's menus), never through its host.
class UiHost {
 public:
  virtual ~UiHost() = default;

  // Puts a message box to the user. Any thread; returns at once with the answer to come, which
  // the caller waits on. Each front end answers in its own way: the window on its UI thread,
  // one box at a time; the terminal and the tests by a rule of their own. A front end that
  // goes away answers what is still open (see Question::Dismissed), so no asker waits forever.
  virtual PendingAnswer Ask(Question question) = 0;

  // A modal message box: asks and waits for the answer. Question boxes offer Yes and No; the
  // others offer OK.
  MessageAnswer ShowMessage(const std::string& text, MessageStyle style) {
    return Ask({text, {}, false, style}).Wait();
  }

  // A message box that one phone of a run raises; phone names it ("00:1f:c6:00:01:05 at
  // 192.168.1.105"). Waits only the calling worker. While several phones run at once the box
  // must say which phone it is about (DefaultBoxText); with one phone at a time a host may
  // show the text as it is.
  MessageAnswer ShowPhoneMessage(const std::string& text, const std::string& phone,
                                 bool severalAtOnce, MessageStyle style) {
    return Ask({text, phone, severalAtOnce, style}).Wait();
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

// UiHost: what the headless core needs of the main window. The wx window implements it,
// telvira-cli implements it on the terminal, tests implement it with a script of answers.
#pragma once
#include <string>

#include "platform/question.h"

// What the core may run is said by states (a load's LoadOutcome, the session's bBusy): each
// front end shows them in its own way (the window's menus), never through its host. Files and
// folders are chosen by the front end, which hands the core their paths.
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
};

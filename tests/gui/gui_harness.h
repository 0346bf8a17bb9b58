// What the window tests share: a scripted answerer for message boxes and file choosers, event
// pumping, commands and keys sent as wx events, scripts run inside the next modal dialog, and
// screenshots. Everything runs on the UI thread (the test's own thread).
#pragma once
#include <wx/dialog.h>
#include <wx/frame.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui_host.h"
#include "ui/wx_ui_host.h"

struct ShownMessage {
  std::string text;
  MessageStyle style;
};

// Answers every box with OK (or the next queued answer) and every chooser with the next queued
// path; records what was shown.
class ScriptedAnswerer : public Answerer {
 public:
  MessageAnswer Answer(wxWindow* parent, const std::string& text, MessageStyle style) override;
  std::optional<std::string> ChooseOpenFile(wxWindow* parent, const std::string& initialPath,
                                            const std::string& wildcard) override;

  std::vector<std::string> Texts() const;

  std::vector<ShownMessage> messages;
  std::deque<MessageAnswer> answers;
  std::deque<std::optional<std::string>> fileChoices;  // empty: the chooser is cancelled
  struct ChooserCall {
    std::string initialPath, wildcard;
  };
  std::vector<ChooserCall> chooserCalls;
  // Called for each box after it is recorded, still on the UI thread (to act "while it shows").
  std::function<void(const ShownMessage&)> onMessage;
};

// Handles what is pending: native events, CallAfter calls, idle work.
void Pump();
// Pumps until done() holds or timeoutMs have passed; true when it held.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 15000);

// command is the command number (not its wx id).
void SendCommand(wxWindow& window, int command);
bool MenuEnabled(wxFrame& frame, int command);
// A key as the window gets it first (the char hook of the focused control, then its parents).
void PressKey(wxWindow& target, int keyCode);
void ClickButton(wxWindow& dialog, int id);

// The next dialog that ShowModal opens runs script inside its modal loop. If the script leaves
// the dialog open, it is cancelled so that no test hangs.
void OnNextModalDialog(std::function<void(wxDialog&)> script);

// Saves a PNG of the window as it is on the screen (menu bar included) under the screenshot
// folder; returns the file's path, empty on failure.
std::string SaveScreenshot(wxWindow& window, const std::string& fileName);

std::string AssetPath(const std::string& relative);

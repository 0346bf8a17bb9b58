// What the window tests share: the tests' ScriptedUiHost answering the window's message boxes
// and file choosers, event pumping, commands and keys sent as wx events, scripts run inside the
// next modal dialog, and screenshots. Everything runs on the UI thread (the test's own thread).
#pragma once
#include <wx/dialog.h>
#include <wx/frame.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/scripted_ui_host.h"
#include "ui/wx_ui_host.h"

// The window's answerer in place of the real dialogs: each box and chooser goes to script,
// on the UI thread, as WxUiHost brings it there. A chooser's wildcard ("CSVfile (*.csv)|*.csv")
// is recorded as the call's filter.
class ScriptedAnswerer : public Answerer {
 public:
  explicit ScriptedAnswerer(ScriptedUiHost& script) : script_(script) {}
  MessageAnswer Answer(wxWindow* parent, const std::string& text, MessageStyle style) override;
  std::optional<std::string> ChooseOpenFile(wxWindow* parent, const std::string& initialPath,
                                            const std::string& wildcard) override;
  std::optional<std::string> ChooseFolder(wxWindow* parent,
                                          const std::string& initialFolder) override;

 private:
  ScriptedUiHost& script_;
};

// Handles what is pending: native events, CallAfter calls, idle work.
void Pump();
// Pumps until done() holds or timeoutMs have passed; true when it held.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 15000);
// Pumps until the top-level window has been destroyed (wx destroys a closed one when idle);
// true when it was within timeoutMs. The window's pointer is only compared, never used.
bool WaitUntilDestroyed(const wxWindow* window, int timeoutMs = 5000);

// command is the command number (not its wx id).
void SendCommand(wxWindow& window, int command);
bool MenuEnabled(wxFrame& frame, int command);
// A key as the window gets it first (the char hook of the focused control, then its parents).
void PressKey(wxWindow& target, int keyCode);
void ClickButton(wxWindow& dialog, int id);

// The next dialog that ShowModal opens runs script inside its modal loop. If the script leaves
// the dialog open, it is cancelled so that no test hangs.
void OnNextModalDialog(std::function<void(wxDialog&)> script);

// The control of window with this id as a T; nullptr when there is none or it is another kind.
template <typename T>
T* Control(wxWindow& window, int id) {
  return dynamic_cast<T*>(window.FindWindow(id));
}

// A top-level window on the X server's screen now, whichever program's it is.
struct ScreenWindow {
  std::string title;
  int x = 0, y = 0, width = 0, height = 0;
  bool viewable = false;
};
// The screen's top-level windows. A window that goes while they are listed is left out (another
// program's windows come and go as they please).
std::vector<ScreenWindow> ScreenWindows();
// Returns once the X server has carried out every request this program has sent so far.
void SyncWithScreen();

// Saves a PNG of the window as it is on the screen (menu bar included) under the screenshot
// folder; returns the file's path, empty on failure.
std::string SaveScreenshot(wxWindow& window, const std::string& fileName);

std::string AssetPath(const std::string& relative);

#include "gui_harness.h"

#include <X11/Xlib.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/evtloop.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <cstdlib>
#include <filesystem>

#include "support/wait_for.h"
#include "ui/command_ids.h"

MessageAnswer ScriptedAnswerer::Answer(wxWindow*, const std::string& text, MessageStyle style) {
  return script_.ShowMessage(text, style);
}

std::optional<std::string> ScriptedAnswerer::ChooseOpenFile(wxWindow*,
                                                            const std::string& initialPath,
                                                            const std::string& wildcard) {
  return script_.ChooseOpenFile(initialPath, wildcard, "");
}

std::optional<std::string> ScriptedAnswerer::ChooseFolder(wxWindow*,
                                                          const std::string& initialFolder) {
  return script_.ChooseFolder(initialFolder);
}

void Pump() {
  for (int i = 0; i < 3; ++i) {
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) loop->YieldFor(wxEVT_CATEGORY_ALL);
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
  }
}

bool WaitUntilDestroyed(const wxWindow* window, int timeoutMs) {
  return WaitUntil(
      [window] {
        for (const wxWindow* w : wxTopLevelWindows)
          if (w == window) return false;
        return true;
      },
      timeoutMs);
}

bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
  return WaitFor(
      [&] {
        Pump();
        return done();
      },
      std::chrono::milliseconds(timeoutMs));
}

void SendCommand(wxWindow& window, int command) {
  wxCommandEvent event(wxEVT_MENU, WxId(command));
  event.SetEventObject(&window);
  window.ProcessWindowEvent(event);
}

bool MenuEnabled(wxFrame& frame, int command) {
  Pump();
  wxMenuBar* bar = frame.GetMenuBar();
  const int id = WxId(command);
  return bar != nullptr && bar->FindItem(id) != nullptr && bar->IsEnabled(id);
}

void PressKey(wxWindow& target, int keyCode) {
  wxKeyEvent event(wxEVT_CHAR_HOOK);
  event.m_keyCode = keyCode;
  event.SetEventObject(&target);
  target.ProcessWindowEvent(event);
}

void ClickButton(wxWindow& dialog, int id) {
  wxWindow* button = dialog.FindWindow(id);
  wxCommandEvent event(wxEVT_BUTTON, id);
  event.SetEventObject(button != nullptr ? button : &dialog);
  (button != nullptr ? button : &dialog)->ProcessWindowEvent(event);
}

namespace {

class ScriptHook : public wxModalDialogHook {
 public:
  std::function<void(wxDialog&)> script;

 protected:
  int Enter(wxDialog* dialog) override {
    if (!script) return wxID_NONE;
    auto run = std::move(script);
    script = nullptr;
    dialog->CallAfter([dialog, run] {
      run(*dialog);
      if (dialog->IsModal()) dialog->EndModal(wxID_CANCEL);
    });
    return wxID_NONE;
  }
  void Exit(wxDialog*) override {}
};

ScriptHook& Hook() {
  static ScriptHook* hook = [] {
    auto* h = new ScriptHook;
    h->Register();
    return h;
  }();
  return *hook;
}

}  // namespace

void OnNextModalDialog(std::function<void(wxDialog&)> script) { Hook().script = std::move(script); }

namespace {

// Whether the X server holds a top-level window with this title at this size. wx takes a new
// size at once; the server's window, and with it what a screenshot can show, follows later.
bool ServerHasWindowAt(const std::string& title, const wxSize& size) {
  for (const ScreenWindow& w : ScreenWindows())
    if (w.title == title && w.width == size.x && w.height == size.y) return true;
  return false;
}

// X's "no such window" for a window that went between the listing and the look at it: expected
// there, and it must not end the program (GDK's own handler would).
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

}  // namespace

std::vector<ScreenWindow> ScreenWindows() {
  Display* display = wxGetX11Display();
  XSync(display, False);  // this program's own requests so far meet their own handler
  const XErrorHandler previous = XSetErrorHandler(IgnoreXError);
  std::vector<ScreenWindow> windows;
  Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, root, &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count; ++i) {
      char* name = nullptr;
      XWindowAttributes attributes;
      if (XFetchName(display, children[i], &name) && name != nullptr &&
          XGetWindowAttributes(display, children[i], &attributes))
        windows.push_back({name, attributes.x, attributes.y, attributes.width, attributes.height,
                           attributes.map_state == IsViewable});
      if (name != nullptr) XFree(name);
    }
    if (children != nullptr) XFree(children);
  }
  XSync(display, False);  // the walk's errors arrive before its handler goes
  XSetErrorHandler(previous);
  return windows;
}

void SyncWithScreen() { XSync(wxGetX11Display(), False); }

std::string SaveScreenshot(wxWindow& window, const std::string& fileName) {
  window.Raise();
  window.Refresh();
  WaitUntil([&] { return window.IsShownOnScreen(); }, 5000);
  if (window.IsTopLevel()) {
    const std::string title = window.GetLabel().utf8_string();
    WaitUntil([&] { return ServerHasWindowAt(title, window.GetSize()); }, 5000);
  }
  window.Update();  // paints what is invalid now, on this thread
  Pump();
  // A round trip to the X server: it has carried out every drawing request sent so far, so
  // the screen that import reads below shows them.
  SyncWithScreen();
  const char* dir = std::getenv("TELVIRA_GUI_SHOTS");
  std::filesystem::path folder = dir != nullptr && *dir ? dir : TELVIRA_GUI_SHOTS;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const std::string path = (folder / fileName).string();
  // The screen's picture of the window: what the user would see, menu bar and all.
  const wxRect rect = window.GetScreenRect();
  const wxString crop = wxString::Format("%dx%d+%d+%d", rect.width, rect.height, rect.x, rect.y);
  const std::string command =
      "import -window root -crop " + crop.ToStdString() + " +repage '" + path + "' 2>/dev/null";
  if (std::system(command.c_str()) != 0) return {};
  return path;
}

std::string AssetPath(const std::string& relative) {
  return std::string(TELVIRA_ASSETS) + "/" + relative;
}

// WxUiHost: the main window's side of UiHost. Message boxes and file choosers are shown on the
// UI thread by an Answerer (the real dialogs, or a test's script); a worker's call is carried
// to the UI thread with CallAfter and the worker waits there for the answer, so the UI thread
// never waits for a worker.
#pragma once
#include <wx/event.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/ui_host.h"
#include "sheets/sheet_source.h"

class wxDialog;
class wxWindow;

// What answers a message box or a file chooser. Always called on the UI thread.
class Answerer {
 public:
  virtual ~Answerer() = default;
  virtual MessageAnswer Answer(wxWindow* parent, const std::string& text, MessageStyle style) = 0;
  // wildcard is in the file dialog's form ("CSVfile (*.csv)|*.csv").
  virtual std::optional<std::string> ChooseOpenFile(wxWindow* parent,
                                                    const std::string& initialPath,
                                                    const std::string& wildcard) = 0;
  virtual std::optional<std::string> ChooseFolder(wxWindow* parent,
                                                  const std::string& initialFolder) = 0;
};

// The real modal dialogs.
class DialogAnswerer : public Answerer {
 public:
  // Ends the message box shown now, if any, as its close box would. UI thread.
  void CloseOpenBox();
  // Ends the box shown now if it is the busy box ("update processing, pls wait..."). UI thread.
  void CloseBusyBox();
  // While path is not empty, each information box also offers "Open Update Log", which hands
  // path to open. UI thread.
  void SetLogOffer(std::string path, std::function<void(const std::string&)> open) {
    logOffer_ = std::move(path);
    openLog_ = std::move(open);
  }

  // Where the open chooser's encoding step puts its choice (the session's
  // ConfigState::fileEncodingChoice); none: it is only remembered. UI thread.
  void SetEncodingChoice(EncodingChoice* choice) { encodingChoice_ = choice; }

  MessageAnswer Answer(wxWindow* parent, const std::string& text, MessageStyle style) override;
  std::optional<std::string> ChooseOpenFile(wxWindow* parent, const std::string& initialPath,
                                            const std::string& wildcard) override;
  std::optional<std::string> ChooseFolder(wxWindow* parent,
                                          const std::string& initialFolder) override;

 private:
  struct OpenBox {
    wxDialog* box;
    bool busy;  // the busy box
  };
  std::vector<OpenBox> open_;  // the boxes shown now, innermost last
  EncodingChoice* encodingChoice_ = nullptr;
  std::string logOffer_;
  std::function<void(const std::string&)> openLog_;
};

class WxUiHost : public UiHost {
 public:
  // window: the owner of the boxes and the handler that carries calls to the UI thread; it must
  // outlive this object. UI thread.
  explicit WxUiHost(wxWindow* window);
  // Answers what is still waiting (with OK or No) so that no worker is left blocked.
  ~WxUiHost() override;

  // A test's answerer in place of the dialogs; nullptr goes back to the dialogs. UI thread.
  void SetAnswerer(Answerer* answerer);
  // The window that owns the boxes while a modal dialog of its own is up. UI thread.
  void SetOwner(wxWindow* owner);
  // The window is going away: every box still waiting is answered (OK, or No for a question),
  // every later one at once without showing. Any thread.
  void Detach();

  // How many workers wait for a box to be answered. Any thread.
  std::size_t WaitingBoxes() const;

  MessageAnswer ShowMessage(const std::string& text, MessageStyle style) override;
  // Names the phone under the text, however many phones run at once. While boxes are not to
  // stop the run (SetStopAtPhoneBoxes(false)), the box is not shown: its text goes to the
  // phone-problem sink on the UI thread and the worker goes on at once.
  MessageAnswer ShowPhoneMessage(const std::string& text, const std::string& phone,
                                 bool severalAtOnce, MessageStyle style) override;
  // Whether a phone's box waits for the user ("Stop at each phone's error box"). Any thread.
  void SetStopAtPhoneBoxes(bool stop) { stopAtPhoneBoxes_ = stop; }
  // Where an unshown phone box goes; called on the UI thread. Set once, UI thread.
  void SetPhoneProblemSink(
      std::function<void(const std::string& phone, const std::string& text)> sink) {
    phoneProblemSink_ = std::move(sink);
  }
  // A run has ended: the boxes still open (all shown on the UI thread, such as "update
  // processing, pls wait...") no longer say anything true. UI thread.
  void CloseOpenBoxes() { dialogs_.CloseOpenBox(); }
  // The end-of-run box offers to open this log (empty: nothing is offered). UI thread.
  // The open chooser's encoding step puts its choice here (see DialogAnswerer). UI thread.
  void SetEncodingChoice(EncodingChoice* choice) { dialogs_.SetEncodingChoice(choice); }
  void SetLogOffer(std::string path, std::function<void(const std::string&)> open) {
    dialogs_.SetLogOffer(std::move(path), std::move(open));
  }
  std::optional<std::string> ChooseOpenFile(const std::string& initialPath,
                                            const std::string& filter,
                                            const std::string& defaultExtension) override;
  std::optional<std::string> ChooseFolder(const std::string& initialFolder) override;

 private:
  struct Pending {
    std::mutex mutex;
    std::condition_variable done;
    std::optional<MessageAnswer> answer;
    MessageStyle style = MessageStyle::kPlain;
  };
  MessageAnswer AnswerHere(const std::string& text, MessageStyle style);
  static void Fulfil(Pending& pending, MessageAnswer answer);
  static MessageAnswer UnshownAnswer(MessageStyle style);

  wxWindow* window_;
  wxWindow* owner_;
  DialogAnswerer dialogs_;
  Answerer* answerer_ = &dialogs_;
  std::atomic<bool> detached_{false};
  std::atomic<bool> stopAtPhoneBoxes_{true};
  std::function<void(const std::string&, const std::string&)> phoneProblemSink_;
  mutable std::mutex pendingMutex_;
  std::set<std::shared_ptr<Pending>> pending_;
};

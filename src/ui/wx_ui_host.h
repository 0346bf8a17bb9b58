// WxUiHost: the main window's side of UiHost. Message boxes and file choosers are shown on the
// UI thread by an Answerer (the real dialogs, or a test's script). A worker's question waits in
// a QuestionQueue; the UI thread, told with CallAfter, shows the queued boxes one at a time and
// answers each, and the worker waits on its answer: the UI thread never waits for a worker.
#pragma once
#include <wx/event.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/question_queue.h"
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
  // Answers what is still open (see Detach) so that no worker is left blocked.
  ~WxUiHost() override;

  // A test's answerer in place of the dialogs; nullptr goes back to the dialogs. UI thread.
  void SetAnswerer(Answerer* answerer);
  // The window that owns the boxes while a modal dialog of its own is up. UI thread.
  void SetOwner(wxWindow* owner);
  // The window is going away: every question still open, shown or waiting, is answered with
  // its dismissed answer (OK, or No for a question) and every later one at once without
  // showing. Any thread.
  void Detach();

  // How many workers wait for a box to be answered, shown or waiting. Any thread.
  std::size_t WaitingBoxes() const { return questions_.Open(); }

  // On the UI thread the box is shown at once. From any other thread the question waits in
  // line for the UI thread; a phone's box names the phone under the text, however many phones
  // run at once. A phone's box that is not a Yes/No question is not shown while boxes are not
  // to stop the run (SetStopAtPhoneBoxes(false)), nor is any phone's box once the run was
  // stopped (StopPhoneBoxes): it is answered at once with its dismissed answer, its text goes
  // to the phone-problem sink on the UI thread, and the worker goes on.
  PendingAnswer Ask(Question question) override;
  // Whether a phone's box waits for the user ("Stop at each phone's error box"); a run's start
  // and end set it, and so end what StopPhoneBoxes began. Any thread.
  void SetStopAtPhoneBoxes(bool stop) {
    stopAtPhoneBoxes_ = stop;
    phoneBoxesStopped_ = false;
  }
  // The run was asked to stop: the phone boxes still waiting in line and every later one until
  // the next SetStopAtPhoneBoxes are answered with their dismissed answer without showing, and
  // their texts go to the phone-problem sink; a phone's box shown now stays until the user or
  // the run's end closes it, but its worker goes on at once. Boxes about no phone (the run's
  // summary) are still shown. UI thread.
  void StopPhoneBoxes();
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
  // The window's open-file chooser: filter as "CSVfile|*.csv||", default extension "*.csv",
  // starting with initialPath; the chosen file and its folder must exist. UI thread. The chosen
  // full path, or nothing when the user cancelled.
  std::optional<std::string> ChooseOpenFile(const std::string& initialPath,
                                            const std::string& filter,
                                            const std::string& defaultExtension);
  // The window's folder chooser, starting in initialFolder; the chosen folder must exist. UI
  // thread. Nothing when the user cancelled.
  std::optional<std::string> ChooseFolder(const std::string& initialFolder);

 private:
  static std::string BoxText(const Question& question);
  // Whether a phone's box goes to the sink in place of being shown.
  bool RecordsInsteadOfShowing(const Question& question) const;
  // Hands the texts of boxes not shown to the sink, on the UI thread.
  void Record(const std::vector<Question>& questions);
  // Shows the questions in line, one at a time, until none is left. UI thread.
  void ShowQueued();

  wxWindow* window_;
  wxWindow* owner_;
  DialogAnswerer dialogs_;
  Answerer* answerer_ = &dialogs_;
  std::atomic<bool> detached_{false};
  std::atomic<bool> stopAtPhoneBoxes_{true};
  std::atomic<bool> phoneBoxesStopped_{false};
  std::function<void(const std::string&, const std::string&)> phoneProblemSink_;
  QuestionQueue questions_;
  bool showingQueued_ = false;  // ShowQueued runs (a box of the queue is shown); UI thread
};

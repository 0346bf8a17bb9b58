#include "ui/wx_ui_host.h"

#include <wx/choice.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
// after msgdlg.h, which declares its base
#include <wx/generic/msgdlgg.h>
#include <wx/thread.h>
#include <wx/window.h>

#include "app/chooser_filter.h"
#include "app/main_window_rules.h"
#include "config/sheet_file.h"
#include "ui/display_text.h"

namespace {
constexpr const char* kCaption = "Telvira";

// The Open step's encoding of a CSV file, below the file chooser; it starts from the choice
// made last time.
constexpr EncodingChoice kEncodingChoices[] = {EncodingChoice::kAuto, EncodingChoice::kCp932,
                                               EncodingChoice::kUtf8};

class EncodingPanel : public wxPanel {
 public:
  explicit EncodingPanel(wxWindow* parent) : wxPanel(parent) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_ANY, "Encoding of a CSV file:"), 0,
             wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    choice_ = new wxChoice(this, wxID_ANY);
    choice_->Append("Automatic (asks when a file reads two ways)");
    choice_->Append("CP932 (Shift-JIS)");
    choice_->Append("UTF-8");
    const EncodingChoice remembered = RememberedEncodingChoice();
    for (int i = 0; i < 3; ++i)
      if (kEncodingChoices[i] == remembered) choice_->SetSelection(i);
    row->Add(choice_, 0, wxALIGN_CENTER_VERTICAL);
    SetSizerAndFit(row);
  }
  EncodingChoice Chosen() const {
    const int i = choice_->GetSelection();
    return i >= 0 && i < 3 ? kEncodingChoices[i] : EncodingChoice::kAuto;
  }

 private:
  wxChoice* choice_;
};

wxWindow* MakeEncodingPanel(wxWindow* parent) { return new EncodingPanel(parent); }
}  // namespace

MessageAnswer DialogAnswerer::Answer(wxWindow* parent, const std::string& text,
                                     MessageStyle style) {
  long flags = wxOK;
  switch (style) {
    case MessageStyle::kPlain:
      // No icon flag at all: the generic box draws no icon then, while wxICON_NONE would make
      // it look one up and fail.
      flags = wxOK;
      break;
    case MessageStyle::kInformation:
      flags = wxOK | wxICON_INFORMATION;
      break;
    case MessageStyle::kError:
      flags = wxOK | wxICON_ERROR;
      break;
    case MessageStyle::kQuestion:
      flags = wxYES_NO | wxICON_QUESTION;
      break;
  }
  // The generic box draws the style's icon; GTK's own message dialog shows none, so an
  // error would look the same as a note.
  const bool offerLog = style == MessageStyle::kInformation && !logOffer_.empty() && openLog_;
  if (offerLog) flags |= wxHELP;
  wxGenericMessageDialog box(parent, MessageText(text), kCaption, flags);
  if (offerLog) box.SetHelpLabel("Open Update &Log");
  open_.push_back({&box, text == kBusyText});
  const int shown = box.ShowModal();
  std::erase_if(open_, [&box](const OpenBox& open) { return open.box == &box; });
  if (shown == wxID_HELP && offerLog) {
    openLog_(logOffer_);
    return MessageAnswer::kOk;
  }
  switch (shown) {
    case wxID_YES:
      return MessageAnswer::kYes;
    case wxID_NO:
      return MessageAnswer::kNo;
    case wxID_CANCEL:
      return style == MessageStyle::kQuestion ? MessageAnswer::kNo : MessageAnswer::kCancel;
    default:
      return MessageAnswer::kOk;
  }
}

void DialogAnswerer::CloseOpenBox() {
  // Only the innermost box can end now: an outer one's loop is not the one running.
  if (!open_.empty() && open_.back().box->IsModal()) open_.back().box->EndModal(wxID_CANCEL);
}

void DialogAnswerer::CloseBusyBox() {
  if (!open_.empty() && open_.back().busy) CloseOpenBox();
}

std::optional<std::string> DialogAnswerer::ChooseOpenFile(wxWindow* parent,
                                                          const std::string& initialPath,
                                                          const std::string& wildcard) {
  wxFileName initial(PathText(initialPath));
  if (!initial.IsAbsolute()) initial.MakeAbsolute();
  wxFileDialog dialog(parent, "Open", initial.GetPath(), initial.GetFullName(),
                      wxString::FromUTF8(wildcard), wxFD_OPEN | wxFD_FILE_MUST_EXIST);
  dialog.SetExtraControlCreator(MakeEncodingPanel);
  if (dialog.ShowModal() != wxID_OK) return std::nullopt;
  if (const auto* panel = dynamic_cast<EncodingPanel*>(dialog.GetExtraControl())) {
    const EncodingChoice chosen = panel->Chosen();
    if (encodingChoice_ != nullptr) *encodingChoice_ = chosen;
    RememberEncodingChoice(chosen);
  }
  return PathBytes(dialog.GetPath());
}

std::optional<std::string> DialogAnswerer::ChooseFolder(wxWindow* parent,
                                                        const std::string& initialFolder) {
  wxDirDialog dialog(parent, "Restore from Backup", PathText(initialFolder),
                     wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
  if (dialog.ShowModal() != wxID_OK) return std::nullopt;
  return PathBytes(dialog.GetPath());
}

WxUiHost::WxUiHost(wxWindow* window) : window_(window), owner_(window) {}

WxUiHost::~WxUiHost() { Detach(); }

void WxUiHost::Detach() {
  detached_ = true;
  questions_.Close();
}

void WxUiHost::SetAnswerer(Answerer* answerer) {
  answerer_ = answerer != nullptr ? answerer : &dialogs_;
}

void WxUiHost::SetOwner(wxWindow* owner) { owner_ = owner != nullptr ? owner : window_; }

std::string WxUiHost::BoxText(const Question& question) {
  return question.AboutPhone() ? question.text + "\n\nPhone " + question.phone : question.text;
}

bool WxUiHost::RecordsInsteadOfShowing(const Question& question) const {
  if (!question.AboutPhone()) return false;
  return phoneBoxesStopped_ || (!stopAtPhoneBoxes_ && question.style != MessageStyle::kQuestion);
}

void WxUiHost::Record(const std::vector<Question>& questions) {
  if (questions.empty()) return;
  auto record = [this, questions] {
    if (detached_ || !phoneProblemSink_) return;
    for (const Question& question : questions) phoneProblemSink_(question.phone, question.text);
  };
  if (wxThread::IsMain())
    record();
  else
    window_->CallAfter(record);
}

PendingAnswer WxUiHost::Ask(Question question) {
  if (detached_) return PendingAnswer::Given(question.Dismissed(), AnsweredBy::kClose);
  if (RecordsInsteadOfShowing(question)) {
    const MessageAnswer answer = question.Dismissed();
    const AnsweredBy by = phoneBoxesStopped_ ? AnsweredBy::kStop : AnsweredBy::kRule;
    Record({std::move(question)});
    return PendingAnswer::Given(answer, by);
  }
  if (wxThread::IsMain())
    return PendingAnswer::Given(answerer_->Answer(owner_, BoxText(question), question.style),
                                AnsweredBy::kUser);
  PendingAnswer pending = questions_.Submit(std::move(question));
  if (!pending.Ready()) window_->CallAfter([this] { ShowQueued(); });
  return pending;
}

void WxUiHost::ShowQueued() {
  // One box at a time: while one is shown, its modal loop may run this again; the loop below
  // takes the next question once the box shown now is answered.
  if (showingQueued_) return;
  showingQueued_ = true;
  while (!detached_) {
    const std::optional<QuestionQueue::Entry> next = questions_.Take();
    if (!next) break;
    const Question& question = next->question;
    // Stopped, or switched to "go on", after the worker asked.
    if (RecordsInsteadOfShowing(question)) {
      if (questions_.Answer(next->id, question.Dismissed(),
                            phoneBoxesStopped_ ? AnsweredBy::kStop : AnsweredBy::kRule))
        Record({question});
      continue;
    }
    // A run's thread informs only at the run's end: a busy box still open (it runs this in its
    // own loop) says nothing true any more, and would stay under the end box until that closed.
    if (question.style == MessageStyle::kInformation) dialogs_.CloseBusyBox();
    const MessageAnswer answer = answerer_->Answer(owner_, BoxText(question), question.style);
    // A stop or a close may have answered it while it was shown: that answer stands.
    questions_.Answer(next->id, answer);
  }
  showingQueued_ = false;
}

void WxUiHost::StopPhoneBoxes() {
  phoneBoxesStopped_ = true;
  std::vector<Question> unshown;
  for (QuestionQueue::Entry& entry : questions_.DismissPhoneQuestions())
    if (!entry.taken) unshown.push_back(std::move(entry.question));
  Record(unshown);
}

std::optional<std::string> WxUiHost::ChooseOpenFile(const std::string& initialPath,
                                                    const std::string& filter,
                                                    const std::string& /*defaultExtension*/) {
  // The chosen file must exist, so the default extension is never added to a typed name.
  return answerer_->ChooseOpenFile(owner_, initialPath, ToDialogWildcard(filter));
}

std::optional<std::string> WxUiHost::ChooseFolder(const std::string& initialFolder) {
  return answerer_->ChooseFolder(owner_, initialFolder);
}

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

MessageAnswer WxUiHost::UnshownAnswer(MessageStyle style) {
  return style == MessageStyle::kQuestion ? MessageAnswer::kNo : MessageAnswer::kOk;
}

std::size_t WxUiHost::WaitingBoxes() const {
  std::lock_guard lock(pendingMutex_);
  return pending_.size();
}

void WxUiHost::Detach() {
  detached_ = true;
  std::lock_guard lock(pendingMutex_);
  for (const auto& pending : pending_) Fulfil(*pending, UnshownAnswer(pending->style));
  pending_.clear();
}

void WxUiHost::SetAnswerer(Answerer* answerer) {
  answerer_ = answerer != nullptr ? answerer : &dialogs_;
}

void WxUiHost::SetOwner(wxWindow* owner) { owner_ = owner != nullptr ? owner : window_; }

void WxUiHost::Fulfil(Pending& pending, MessageAnswer answer) {
  {
    std::lock_guard lock(pending.mutex);
    if (pending.answer) return;
    pending.answer = answer;
  }
  pending.done.notify_all();
}

MessageAnswer WxUiHost::AnswerHere(const std::string& text, MessageStyle style) {
  return answerer_->Answer(owner_, text, style);
}

MessageAnswer WxUiHost::ShowMessage(const std::string& text, MessageStyle style) {
  if (detached_) return UnshownAnswer(style);
  if (wxThread::IsMain()) return AnswerHere(text, style);

  auto pending = std::make_shared<Pending>();
  pending->style = style;
  {
    std::lock_guard lock(pendingMutex_);
    if (detached_) return UnshownAnswer(style);
    pending_.insert(pending);
  }
  window_->CallAfter([this, pending, text, style] {
    if (detached_) return;
    // A run's thread informs only at the run's end: a busy box still open (it runs this in its
    // own loop) says nothing true any more, and would stay under the end box until that closed.
    if (style == MessageStyle::kInformation) dialogs_.CloseBusyBox();
    MessageAnswer answer = AnswerHere(text, style);
    Fulfil(*pending, answer);
    std::lock_guard lock(pendingMutex_);
    pending_.erase(pending);
  });
  std::unique_lock lock(pending->mutex);
  pending->done.wait(lock, [&] { return pending->answer.has_value(); });
  return *pending->answer;
}

MessageAnswer WxUiHost::ShowPhoneMessage(const std::string& text, const std::string& phone, bool,
                                         MessageStyle style) {
  if (!stopAtPhoneBoxes_ && style != MessageStyle::kQuestion) {
    if (detached_) return UnshownAnswer(style);
    window_->CallAfter([this, phone, text] {
      if (!detached_ && phoneProblemSink_) phoneProblemSink_(phone, text);
    });
    return UnshownAnswer(style);
  }
  return ShowMessage(text + "\n\nPhone " + phone, style);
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

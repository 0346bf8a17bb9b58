/*
 * Shows the phones that discovery finds and turns button presses into template files, a saved list
 * or a read of the phones' settings. Discovery and the settings pull each wake the window through
 * CallAfter, and a drain method then takes their queued events on the event loop. Rows go into the
 * list and into shown_ together, and the buttons work from shown_. While a pull runs, a second one
 * is refused and so are the usual ways of closing the window.
 */
#include "ui/phone_list_dlg.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <algorithm>

#include "app/chooser_filter.h"
#include "app/pull_commands.h"
#include "discovery/template_files.h"
#include "link/local_address.h"
#include "ui/display_text.h"

namespace list_ids = phone_list_dlg;

namespace {

struct Column {
  const char* heading;
  int width;  // pixels
};
// The order is shared with AppendRow, which fills cells 0 to 4 by number, and with the
// constructor's loop over five columns; a new column has to be added in all three places.
constexpr Column kColumns[] = {{"IP Address", 95},
                               {"Mac Address", 130},
                               {"Type & Version", 100},
                               {"IP Type", 70},
                               {"Phone Number", 96}};

// Dialog 130 with the interface chooser in a column of its own to the right of the list.
constexpr int kChooserX = 344, kChooserWidth = 110;
// In dialog units: 344 + 110 + 7 = 461 wide, the 7 matching the margin to the left of the list.
constexpr int kDialogWidth = kChooserX + kChooserWidth + 7, kDialogHeight = 215;

}  // namespace

// Builds the widgets, binds the handlers and only then starts discovery, so that the list and the
// note exist before an event can be drained into them. The callbacks given to rules_ capture this
// and read the members when called, not now.
CPhoneListDlg::CPhoneListDlg(wxWindow* parent, UiHost& ui, Session& session)
    : wxDialog(parent, list_ids::kDialogId, "Phone List"),
      rules_(
          ui, session.configFileEncoding,
          [this](const std::string& name, const std::string& extension, const std::string& filter) {
            // Looked up at each call, so a chooser set after construction still takes effect.
            return chooseSaveFile ? chooseSaveFile(name, extension, filter)
                                  : ShowSaveDialog(name, extension, filter);
          },
          [this] { return shown_; }),
      ui_(ui),
      session_(session) {
  // Positions and sizes below are dialog units, which these two turn into pixels for the current
  // font.
  auto at = [this](int x, int y) { return ConvertDialogToPixels(wxPoint(x, y)); };
  auto size = [this](int w, int h) { return ConvertDialogToPixels(wxSize(w, h)); };
  SetClientSize(size(kDialogWidth, kDialogHeight));

  list_ = new wxListCtrl(this, list_ids::kPhoneList, at(7, 7), size(330, 178),
                         wxLC_REPORT | wxLC_HRULES | wxLC_VRULES | wxBORDER_SUNKEN);
  // The widths were made for a font of 6 pixels' average character width; a larger font gets
  // them scaled, so that no text is cut.
  const int letters = GetTextExtent("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ").x;
  // Letters measuring 416 pixels average 8, so the scale is 8 / 6 = 1.33 and the 95 pixel column
  // becomes 127. The lower bound of 1.0 keeps a narrower font from shrinking the columns.
  const double scale = std::max(1.0, letters / 52.0 / 6.0);
  for (int c = 0; c < 5; ++c)
    list_->InsertColumn(c, kColumns[c].heading, wxLIST_FORMAT_CENTRE,
                        static_cast<int>(kColumns[c].width * scale + 0.5));

  new wxStaticText(this, wxID_ANY, "Interface:", at(kChooserX, 7), size(kChooserWidth, 9));
  interfaceChooser_ =
      new wxChoice(this, list_ids::kInterface, at(kChooserX, 18), size(kChooserWidth, 14));
  // Says when the list is full: a flood of replies must not pass for the whole network.
  note_ =
      new wxStaticText(this, wxID_ANY, wxEmptyString, at(kChooserX, 40), size(kChooserWidth, 60));
  new wxButton(this, list_ids::kCreateTemplateConfig, "Create &TemplateConfig", at(7, 194),
               size(80, 14));
  new wxButton(this, list_ids::kCreateTemplateAddress, "Create Template&Address", at(97, 194),
               size(80, 14));
  new wxButton(this, list_ids::kSaveAllInfo, "Save All Info", at(187, 194), size(57, 14));
  new wxButton(this, list_ids::kRefresh, "&Refresh", at(254, 194), size(37, 14));
  new wxButton(this, list_ids::kReadSettings, "Read &Settings...", at(kChooserX, 194),
               size(kChooserWidth, 14));
  // Control 2 is the dialog's Cancel: Close, Esc and the close box end the window.
  new wxButton(this, wxID_CANCEL, "&Close", at(300, 194), size(37, 14));
  SetDefaultItem(nullptr);  // Enter must not end the window

  Bind(wxEVT_BUTTON, &CPhoneListDlg::OnCreateTemplateConfig, this, list_ids::kCreateTemplateConfig);
  Bind(wxEVT_BUTTON, &CPhoneListDlg::OnCreateTemplateAddress, this,
       list_ids::kCreateTemplateAddress);
  Bind(wxEVT_BUTTON, &CPhoneListDlg::OnSaveAllInfo, this, list_ids::kSaveAllInfo);
  Bind(wxEVT_BUTTON, &CPhoneListDlg::OnRefresh, this, list_ids::kRefresh);
  Bind(wxEVT_BUTTON, &CPhoneListDlg::OnReadSettings, this, list_ids::kReadSettings);
  // Handlers bound here run before wxDialog's own, which see the event only if the handler skips
  // it. OnCancel and OnCloseWindow rely on this to hold the window open.
  Bind(wxEVT_BUTTON, &CPhoneListDlg::OnCancel, this, wxID_CANCEL);
  Bind(wxEVT_CLOSE_WINDOW, &CPhoneListDlg::OnCloseWindow, this);
  openDocument = [](const std::string& path) { wxLaunchDefaultApplication(PathText(path)); };
  Bind(wxEVT_CHOICE, &CPhoneListDlg::OnInterfaceChosen, this, list_ids::kInterface);
  Bind(wxEVT_CHAR_HOOK, &CPhoneListDlg::OnCharHook, this);

  // The wake is set before Start, so that the first events already have a way to the window.
  // CallAfter only queues the drain; the widgets are touched later, from the event loop.
  discovery_.SetWake([this] { CallAfter(&CPhoneListDlg::DrainDiscoveryEvents); });
  discovery_.Start();

  choices_ = InterfaceChoices(ReadNetInterfaces());
  for (const InterfaceChoice& choice : choices_) interfaceChooser_->Append(choice.label);
  // A negative index leaves the chooser without a selection. SetSelection sends no choice event,
  // so this preselection is not remembered as the user's choice.
  const int chosen = ChoiceIndexOf(choices_, discovery_.LocalAddress());
  if (chosen >= 0) interfaceChooser_->SetSelection(chosen);
  CentreOnParent();
}

// Stop comes first because the wake callback holds a pointer to this window.
CPhoneListDlg::~CPhoneListDlg() { discovery_.Stop(); }

// Handles whatever has queued up, in order. A call that finds no events does nothing, so OnRefresh
// can drain directly even though a queued drain may still follow.
void CPhoneListDlg::DrainDiscoveryEvents() {
  for (const DiscoveryEvent& event : discovery_.TakeEvents()) {
    switch (event.kind) {
      // The list and shown_ are emptied together, since the buttons would otherwise act on phones
      // no longer in view; the note goes too, as it spoke of the old rows.
      case DiscoveryEvent::Kind::kListCleared:
        list_->DeleteAllItems();
        shown_.clear();
        note_->SetLabel(wxEmptyString);
        break;
      case DiscoveryEvent::Kind::kPhoneListed:
        AppendRow(event.row);
        break;
      case DiscoveryEvent::Kind::kListFull:
        note_->SetLabel(wxString::FromUTF8(PhoneListFullNote()));
        note_->Wrap(note_->GetSize().x);
        break;
    }
  }
}

std::string CPhoneListDlg::Note() const {
  std::string note = note_->GetLabel().utf8_string();
  // Wrap breaks the note into lines; the text is one sentence.
  for (char& c : note)
    if (c == '\n') c = ' ';
  return note;
}

// Adds at the end of both the list and shown_, so that item n of the list is shown_[n]. The cells
// get display text, while shown_ keeps the row as it was delivered.
void CPhoneListDlg::AppendRow(const PhoneRow& row) {
  const long item = list_->InsertItem(list_->GetItemCount(), DisplayText(row.ipAddress));
  list_->SetItem(item, 1, DisplayText(row.mac));
  list_->SetItem(item, 2, DisplayText(row.typeVersion));
  list_->SetItem(item, 3, DisplayText(row.ipType));
  list_->SetItem(item, 4, DisplayText(row.phoneNumber));
  shown_.push_back(row);
}

std::optional<std::string> CPhoneListDlg::ShowSaveDialog(const std::string& proposedName,
                                                         const std::string& /*defaultExtension*/,
                                                         const std::string& filter) {
  // The chosen file is replaced without a question, as the window always has.
  wxFileDialog dialog(this, "Save As", wxEmptyString, PathText(proposedName),
                      wxString::FromUTF8(ToDialogWildcard(filter)), wxFD_SAVE);
  // Cancel gives no value, which is distinct from an empty path.
  if (dialog.ShowModal() != wxID_OK) return std::nullopt;
  if (filter != kTemplateFileFilter) return PathBytes(dialog.GetPath());
  // The format picked in the filter list names the template's kind.
  const wxArrayString parts = wxSplit(wxString::FromUTF8(ToDialogWildcard(filter)), '|', '\0');
  // A wildcard alternates descriptions and patterns, so the pattern of filter n is part 2n + 1:
  // filter 1 has part 3. A negative index counts as the first filter, and an index past the end
  // gives an empty pattern.
  const std::size_t at = static_cast<std::size_t>(std::max(dialog.GetFilterIndex(), 0)) * 2 + 1;
  const std::string pattern = at < parts.size() ? parts[at].ToStdString() : std::string();
  return WithChosenTemplateFormat(PathBytes(dialog.GetPath()), pattern);
}

// The rules reach the rows and the save dialog through the callbacks given in the constructor, so
// these three handlers pass nothing on.
void CPhoneListDlg::OnCreateTemplateConfig(wxCommandEvent&) { rules_.OnCreateTemplateConfig(); }

void CPhoneListDlg::OnCreateTemplateAddress(wxCommandEvent&) { rules_.OnCreateTemplateAddress(); }

void CPhoneListDlg::OnSaveAllInfo(wxCommandEvent&) { rules_.OnSaveAllInfo(); }

void CPhoneListDlg::OnRefresh(wxCommandEvent&) {
  const int chosen = interfaceChooser_->GetSelection();
  // Stays empty when nothing valid is selected, and is passed on that way.
  std::optional<std::uint32_t> address;
  if (chosen >= 0 && chosen < static_cast<int>(choices_.size())) address = choices_[chosen].address;
  discovery_.Refresh(address);
  // The rows go with the clear that the refresh streams; shown at once, not at the next idle.
  DrainDiscoveryEvents();
}

void CPhoneListDlg::OnReadSettings(wxCommandEvent&) {
  // One pull at a time, and none without listed phones.
  if (Pulling() || shown_.empty()) return;
  const std::string proposed = ReadSettingsProposedPath(session_);
  const std::optional<std::string> chosen =
      chooseSaveFile ? chooseSaveFile(proposed, "*.csv", kTemplateFileFilter)
                     : ShowSaveDialog(proposed, "*.csv", kTemplateFileFilter);
  if (!chosen) return;
  // The wake may come before pull_ is set below. As CallAfter defers the drain until this handler
  // has returned, DrainPullEvents still finds the new run.
  std::unique_ptr<PullRun> started = StartReadSettings(
      session_, ui_, shown_, *chosen, [this] { CallAfter(&CPhoneListDlg::DrainPullEvents); });
  // pull_ and pullPath_ change only once a run has started, so a failed start leaves the previous
  // pull in place for LastPull.
  if (!started) return;
  pullPath_ = *chosen;
  pull_ = std::move(started);
  FindWindow(list_ids::kReadSettings)->Disable();
}

// Only the end of the run matters here; other events are taken and dropped. The run is finished
// before its outcome is told, and pull_ is kept afterwards so that LastPull can still give it.
void CPhoneListDlg::DrainPullEvents() {
  if (!pull_) return;
  for (const RunEvent& event : pull_->Events().TakeAll()) {
    if (event.kind != RunEvent::Kind::kRunEnded) continue;
    pull_->Finish();
    FindWindow(list_ids::kReadSettings)->Enable();
    TellPullEnded(ui_, *pull_, pullPath_, openDocument);
  }
}

// Returning without Skip keeps the event from wxDialog, whose own handling would end the window.
void CPhoneListDlg::OnCancel(wxCommandEvent& event) {
  if (Pulling()) {
    ui_.ShowMessage("The phones' settings are being read: the window closes once they are.",
                    MessageStyle::kInformation);
    return;
  }
  event.Skip();
}

void CPhoneListDlg::OnCloseWindow(wxCloseEvent& event) {
  // A close that cannot be vetoed is passed on even during a pull.
  if (Pulling() && event.CanVeto()) {
    event.Veto();
    ui_.ShowMessage("The phones' settings are being read: the window closes once they are.",
                    MessageStyle::kInformation);
    return;
  }
  event.Skip();
}

// Only remembers the choice. The list stays as it is until Refresh, which reads the selection
// itself.
void CPhoneListDlg::OnInterfaceChosen(wxCommandEvent&) {
  const int chosen = interfaceChooser_->GetSelection();
  if (chosen >= 0 && chosen < static_cast<int>(choices_.size()))
    RememberInterfaceChoice(choices_[chosen]);
}

// Sees keys before the focused control does. Enter with the focus in the list, for example, is
// swallowed here, while Esc and Tab pass on.
void CPhoneListDlg::OnCharHook(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
    // Enter presses a focused push button and does nothing else. (dynamic_cast: wxDynamicCast
    // casts down to the class before it checks, which is undefined for any other window.)
    if (dynamic_cast<wxButton*>(FindFocus()) != nullptr) event.Skip();
    return;
  }
  event.Skip();
}

/*
 * Shows a ProblemList as a three-column virtual list under a bold title, and turns an activated
 * entry into a call of onChooseRow with that entry's row. ShowProblems gives the same list to the
 * panel and to the list control, which both keep a pointer to it: painting and OnActivated look
 * the entries up by index. Until the first ShowProblems both pointers are null, and activation
 * does nothing.
 */
#include "ui/problems_panel.h"

#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

#include "ui/display_text.h"
#include "window/load_problems.h"

namespace {

// The list asks for the texts of the lines it paints: a load with thousands of problems is
// shown at once, not inserted line by line.
class ProblemsListCtrl : public wxListCtrl {
 public:
  explicit ProblemsListCtrl(wxWindow* parent)
      : wxListCtrl(parent, kProblemsListId, wxDefaultPosition, wxDefaultSize,
                   wxLC_REPORT | wxLC_VIRTUAL | wxLC_SINGLE_SEL | wxBORDER_SUNKEN) {}
  void ShowEntries(const ProblemList& problems) {
    problems_ = &problems;
    // The count bounds the indexes the virtual control asks for: 3 entries give items 0 to 2.
    SetItemCount(static_cast<long>(problems.Entries().size()));
    // The new list may have as many entries as the old one, so the lines are repainted whatever
    // the count.
    Refresh();
  }

 protected:
  wxString OnGetItemText(long item, long column) const override {
    if (problems_ == nullptr || item < 0 || item >= static_cast<long>(problems_->Entries().size()))
      return {};
    const ProblemEntry& entry = problems_->Entries()[static_cast<std::size_t>(item)];
    switch (column) {
      case 0:
        return wxString::FromUTF8(entry.line);
      case 1:
        return wxString::FromUTF8(entry.item);
      default:
        return MessageText(entry.message);
    }
  }

 private:
  const ProblemList* problems_ = nullptr;
};

}  // namespace

CProblemsPanel::CProblemsPanel(wxWindow* parent) : wxPanel(parent, wxID_ANY) {
  title_ = new wxStaticText(this, wxID_ANY, "Problems");
  title_->SetFont(title_->GetFont().Bold());
  list_ = new ProblemsListCtrl(this);
  const int character = GetCharWidth();
  list_->InsertColumn(0, "Line", wxLIST_FORMAT_RIGHT, character * 7);
  list_->InsertColumn(1, "Item", wxLIST_FORMAT_LEFT, character * 22);
  list_->InsertColumn(2, "Message", wxLIST_FORMAT_LEFT, character * 100);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(title_, 0, wxBOTTOM, 4);
  sizer->Add(list_, 1, wxEXPAND);
  SetSizer(sizer);
  list_->Bind(wxEVT_LIST_ITEM_ACTIVATED, &CProblemsPanel::OnActivated, this);
  // The message takes the room the list has, so that no empty header trails it.
  list_->Bind(wxEVT_SIZE, [this, character](wxSizeEvent& event) {
    // With a character width of 8 the first two columns take 56 and 176 pixels: a client width of
    // 1200 leaves 968 for the message, while 900 would leave 668, so the minimum of 800 holds and
    // the list scrolls sideways.
    const int rest = list_->GetClientSize().x - list_->GetColumnWidth(0) - list_->GetColumnWidth(1);
    list_->SetColumnWidth(2, std::max(rest, character * 100));
    event.Skip();
  });
}

void CProblemsPanel::ShowProblems(const ProblemList& problems) {
  problems_ = &problems;
  // The cast holds because the constructor makes list_ a ProblemsListCtrl and nothing here
  // replaces it.
  static_cast<ProblemsListCtrl*>(list_)->ShowEntries(problems);
  title_->SetLabel(wxString::FromUTF8(problems.CountText() +
                                      " \xE2\x80\x94 double-click one to select its phone"));
  Layout();
}

void CProblemsPanel::OnActivated(wxListEvent& event) {
  if (problems_ == nullptr) return;
  const long index = event.GetIndex();
  if (index < 0 || index >= static_cast<long>(problems_->Entries().size())) return;
  const int row = problems_->Entries()[static_cast<std::size_t>(index)].row;
  // An entry with a negative row has no phone to select, so activating it does nothing.
  if (row >= 0 && onChooseRow) onChooseRow(row);
}

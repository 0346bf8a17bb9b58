// CProblemsPanel: the list under the phone table of what went wrong: the lines the load refused
// or whose checks failed, and the phones' boxes a run went on past (see ProblemList). A double
// click (or Enter) on an entry hands its phone-table row to onChooseRow. Hidden while the list
// is empty. UI thread.
#pragma once
#include <wx/panel.h>

#include <functional>

class ProblemList;
class wxListCtrl;
class wxListEvent;
class wxStaticText;

inline constexpr int kProblemsListId = 1430;

class CProblemsPanel : public wxPanel {
 public:
  explicit CProblemsPanel(wxWindow* parent);

  // Shows the list's entries: the list reads them as it paints, so problems must live until
  // the next call.
  void ShowProblems(const ProblemList& problems);
  wxListCtrl& List() { return *list_; }
  const ProblemList* Problems() const { return problems_; }

  std::function<void(int row)> onChooseRow;

 private:
  void OnActivated(wxListEvent& event);

  wxStaticText* title_;
  wxListCtrl* list_;
  const ProblemList* problems_ = nullptr;
};

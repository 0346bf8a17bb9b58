// CFrozenColumns: the result, MAC address and IP address columns of the phone table, kept in view
// at its left edge while the table is scrolled sideways past them, on the same lines as the
// table. It shows the table's own texts, marks, tints and selection; a click selects in the table,
// a header click sorts it, a right click opens the table's context menu. Hidden while the table is
// not scrolled sideways. UI thread.
#pragma once
#include <wx/listctrl.h>

#include <vector>

class CPhoneListCtrl;

class CFrozenColumns : public wxListCtrl {
 public:
  CFrozenColumns(wxWindow* parent, CPhoneListCtrl& list);

  // Shows or hides the part, and places it and its lines as the table stands now.
  void Follow();
  // The table's cells changed (a run wrote a result): shown again as they are.
  void RefreshLines();

 protected:
  wxString OnGetItemText(long item, long column) const override;
  int OnGetItemImage(long item) const override;
  int OnGetItemColumnImage(long item, long column) const override;
  wxItemAttr* OnGetItemAttr(long item) const override;

 private:
  void OnSelected(wxListEvent& event);
  void OnHeaderClick(wxListEvent& event);
  void OnContextMenu(wxContextMenuEvent& event);

  CPhoneListCtrl& list_;
  mutable wxItemAttr selected_;
  std::vector<long> lastSelected_;  // the table's selection as last shown
  long lastCount_ = -1;
};

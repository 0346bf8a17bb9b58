// CPhoneListCtrl: the phone table (control 1327) as a virtual report list over the session's
// PhoneTable, seen through a PhoneView: a header click sorts, the filter and the status choice hide
// rows. Every row index this class takes or gives is a phone-table row (file order); the list's own
// places stay inside. Each row is tinted by its result in a colour made from the theme's own, and
// its result cell carries a mark, so that no row is told by colour alone. The digest password
// column is shown masked. A right click on the header offers to fit the columns. UI thread.
#pragma once
#include <wx/imaglist.h>
#include <wx/listctrl.h>

#include <array>
#include <functional>
#include <vector>

#include "window/phone_view.h"

class PhoneTable;
class wxMenu;

inline constexpr int kPhoneListId = 1327;
// The header's context menu entry "Fit Columns to Contents".
inline constexpr int kFitColumnsId = 1400;

class CPhoneListCtrl : public wxListCtrl {
 public:
  // table must outlive the list.
  CPhoneListCtrl(wxWindow* parent, const PhoneTable& table);
  ~CPhoneListCtrl() override;

  // The rows selected now, in ascending (file) order.
  std::vector<int> SelectedRows() const;
  // Selects exactly these rows (and no other); hidden rows stay unselected.
  void SelectOnly(const std::vector<int>& rows);
  // The row that has the focus and is selected, else the first selected; -1 for none.
  int FocusedRow() const;
  // Brings a row into view (when the view shows it).
  void EnsureRowVisible(int row);
  void RefreshRow(int row);
  // The first row in view and how many fit, as list places.
  int TopPlace() const { return static_cast<int>(GetTopItem()); }

  // The view: sort, filter and status choice. After changing them, RebuildView().
  PhoneView& View() { return view_; }
  const PhoneView& View() const { return view_; }
  // Recomputes which rows show in which order, keeping the selected rows selected.
  void RebuildView();
  // Rows whose load found a fault: marked until the next load.
  void SetProblemRows(std::function<bool(int row)> hasProblem) {
    hasProblem_ = std::move(hasProblem);
  }

  // The text the list shows for a cell of a table row (what the user sees, masked where it
  // must be).
  wxString DisplayedCell(int row, int column) const;
  // A column's width: the item table's pixels, which suit the 6-pixel average character of the
  // Windows dialog font, widened in proportion for a wider font so that no text is cut.
  int ColumnWidthFor(int column) const;
  // Every column as wide as its title and widest cell, as the header's context menu does it.
  void FitColumnsToContents();
  // Whether a point (screen coordinates) is on the column header, whose right click has its
  // own menu.
  bool IsOverHeader(const wxPoint& screenPoint) const;

  // Chooses from the header's context menu; tests replace it to pick an entry without a menu
  // loop. Returns the chosen entry's id, or wxID_NONE.
  std::function<int(wxMenu& menu)> chooseHeaderCommand;
  // Told after the view was rebuilt (the window shows how many rows are in view).
  std::function<void()> onViewChanged;
  // Told (later, from the event loop) after the list's lines were painted: scrolled, resized or
  // changed. The frozen columns follow it.
  std::function<void()> onLinesPainted;

  // What the list shows at a place, for a part that shows the same lines (the frozen columns).
  wxString PlaceText(long place, long column) const { return OnGetItemText(place, column); }
  int PlaceImage(long place) const { return OnGetItemColumnImage(place, 0); }
  wxItemAttr* PlaceAttr(long place) const { return OnGetItemAttr(place); }
  // How far the lines are scrolled sideways, in pixels.
  int ScrolledLeft() const;

 protected:
  wxString OnGetItemText(long item, long column) const override;
  int OnGetItemImage(long item) const override;
  int OnGetItemColumnImage(long item, long column) const override;
  wxItemAttr* OnGetItemAttr(long item) const override;

 private:
  void OnHeaderClick(wxListEvent& event);
  void OnHeaderRightClick(wxListEvent& event);
  void MakeMarks();
  // Wraps the paints of the list's lines: while one runs, columnInView_ tells which columns
  // the user can see.
  class PaintScope : public wxEvtHandler {
   public:
    explicit PaintScope(CPhoneListCtrl& list) : list_(list) {}
    bool ProcessEvent(wxEvent& event) override;

   private:
    CPhoneListCtrl& list_;
  };
  void NoteColumnsInView();

  wxWindow* lines_ = nullptr;  // the list's own window that draws its lines
  PaintScope paintScope_{*this};
  bool painting_ = false;
  std::vector<bool> columnInView_;
  const PhoneTable& table_;
  PhoneView view_;
  std::function<bool(int)> hasProblem_;
  wxImageList marks_;
  // The tints of the result classes, then of a row the load found a fault in.
  mutable std::array<wxItemAttr, 7> tints_;
};

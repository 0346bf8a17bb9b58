// CPhoneListCtrl: the phone table (control 1327) as a virtual report list over phoneTable.
// It reads cells when it paints; the digest password column is shown masked. A right click on
// the header offers to fit the columns to their contents. UI thread.
#pragma once
#include <wx/listctrl.h>

#include <functional>
#include <vector>

class wxMenu;

inline constexpr int kPhoneListId = 1327;
// The header's context menu entry "Fit Columns to Contents".
inline constexpr int kFitColumnsId = 1400;

class CPhoneListCtrl : public wxListCtrl {
 public:
  explicit CPhoneListCtrl(wxWindow* parent);
  ~CPhoneListCtrl() override;

  // The rows selected now, in ascending order.
  std::vector<int> SelectedRows() const;
  // The text the list shows for a cell (what the user sees, masked where it must be).
  static wxString DisplayedCell(int row, int column);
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

 protected:
  wxString OnGetItemText(long item, long column) const override;

 private:
  void OnHeaderRightClick(wxListEvent& event);
  // Wraps the paints of the list's lines: while one runs, m_columnInView tells which columns
  // the user can see.
  class PaintScope : public wxEvtHandler {
   public:
    explicit PaintScope(CPhoneListCtrl& list) : m_list(list) {}
    bool ProcessEvent(wxEvent& event) override;

   private:
    CPhoneListCtrl& m_list;
  };
  void NoteColumnsInView();

  wxWindow* m_pLines = nullptr;  // the list's own window that draws its lines
  PaintScope m_paintScope{*this};
  bool m_bPainting = false;
  std::vector<bool> m_columnInView;
};

// CPhoneListCtrl: the phone table (control 1327) as a virtual report list over phoneTable.
// It reads cells when it paints; the digest password column is shown masked. UI thread.
#pragma once
#include <wx/listctrl.h>

#include <vector>

inline constexpr int kPhoneListId = 1327;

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

 protected:
  wxString OnGetItemText(long item, long column) const override;

 private:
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

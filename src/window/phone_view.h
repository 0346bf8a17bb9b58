// PhoneView: which phone-table rows the main window's list shows, and in which order: sorted by
// one column (a header click; the same header again reverses), narrowed to the rows that hold a
// text in any column and to a status choice. The view only orders and hides; the table and
// every work list stay in file order. UI thread.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "window/result_class.h"

class PhoneView {
 public:
  // The text of a cell as the user sees it (masked where the list masks it), in the bytes the
  // filter text is given in.
  using CellText = std::function<std::string(int row, int column)>;

  // A click on a column's header: sorts by it ascending, or reverses the order when the view is
  // already sorted by it. Rebuild() applies it.
  void OnHeaderClick(int column);
  // Case-insensitive (for ASCII letters); empty shows every row.
  void SetFilterText(std::string text) { filter_ = std::move(text); }
  void SetStatusChoice(StatusChoice choice) { choice_ = choice; }

  int SortColumn() const { return sortColumn_; }  // -1: file order
  bool Ascending() const { return ascending_; }
  const std::string& FilterText() const { return filter_; }
  StatusChoice Choice() const { return choice_; }
  // True when some rows may be hidden.
  bool Narrowed() const { return !filter_.empty() || choice_ != StatusChoice::kAll; }

  // Recomputes the shown rows over a table of `rows` rows. Column 0 is the result column.
  void Rebuild(int rows, const CellText& cell);

  int ShownCount() const { return static_cast<int>(shown_.size()); }
  // The table row at a place of the list; -1 outside it.
  int TableRow(int viewIndex) const;
  // The list's place of a table row; -1 when the row is hidden or outside the table.
  int ViewIndex(int tableRow) const;
  // Table rows for list places, ascending, without the places outside the list.
  std::vector<int> TableRows(const std::vector<int>& viewIndices) const;

 private:
  int sortColumn_ = -1;
  bool ascending_ = true;
  std::string filter_;
  StatusChoice choice_ = StatusChoice::kAll;
  std::vector<int> shown_;       // table rows in view order
  std::vector<int> placeOfRow_;  // table row -> view index or -1
};

// Orders two cell texts as a person reads them: runs of digits by their value (so 9 comes
// before 10, and IP addresses, ports and MAC addresses sort by value), everything else without
// regard to ASCII case. Negative, zero or positive.
int CompareNatural(const std::string& a, const std::string& b);

#include "ui/phone_list_ctrl.h"

#include <wx/dcmemory.h>
#include <wx/menu.h>
#include <wx/settings.h>

#include <algorithm>

#include "app/window_geometry.h"
#include "config/item_table.h"
#include "config/phone_table.h"
#include "ui/display_text.h"
#include "window/result_class.h"

namespace {
// The average character width, in pixels, of the font the item table's widths were made for.
constexpr double kDesignCharWidth = 6.0;

// The marks' places in the image list: the result classes, then a fault of the load.
enum Mark { kMarkSuccess, kMarkFailure, kMarkSkipped, kMarkInProgress, kMarkProblem };
constexpr int kProblemTint = 6;

int MarkOf(ResultClass resultClass) {
  switch (resultClass) {
    case ResultClass::kSuccess:
      return kMarkSuccess;
    case ResultClass::kFailure:
      return kMarkFailure;
    case ResultClass::kSkipped:
      return kMarkSkipped;
    case ResultClass::kInProgress:
      return kMarkInProgress;
    case ResultClass::kDiffers:
      return kMarkProblem;
    case ResultClass::kNotRun:
      break;
  }
  return -1;
}

wxColour ColourOf(Rgb c) { return wxColour(c.r, c.g, c.b); }
Rgb RgbOf(const wxColour& c) { return {c.Red(), c.Green(), c.Blue()}; }
}  // namespace

CPhoneListCtrl::CPhoneListCtrl(wxWindow* parent, const PhoneTable& table)
    : wxListCtrl(parent, kPhoneListId, wxDefaultPosition, wxDefaultSize,
                 wxLC_REPORT | wxLC_VIRTUAL | wxLC_HRULES | wxLC_VRULES | wxBORDER_SUNKEN |
                     wxTAB_TRAVERSAL),
      table_(table) {
  MakeMarks();
  for (int column = 0; column < kItemCount; ++column)
    InsertColumn(column, kItems[column].title, wxLIST_FORMAT_CENTRE, ColumnWidthFor(column));
  Bind(wxEVT_LIST_COL_CLICK, &CPhoneListCtrl::OnHeaderClick, this);
  Bind(wxEVT_LIST_COL_RIGHT_CLICK, &CPhoneListCtrl::OnHeaderRightClick, this);
  // The generic list has two windows: the column titles and the lines.
  for (wxWindow* child : GetChildren())
    if (lines_ == nullptr && child->GetName() != "wxlistctrlcolumntitles") lines_ = child;
  if (lines_ != nullptr) lines_->PushEventHandler(&paintScope_);
  RebuildView();
}

CPhoneListCtrl::~CPhoneListCtrl() {
  if (lines_ != nullptr) lines_->RemoveEventHandler(&paintScope_);
}

void CPhoneListCtrl::MakeMarks() {
  // Drawn rather than taken from a font: each mark has a shape of its own, so the marks tell the
  // classes apart without their colours too.
  const int size = std::max(12, GetCharHeight() - 2);
  marks_.Create(size, size, true);
  const struct {
    wxColour colour;
    int shape;
  } marks[] = {{wxColour(30, 150, 50), kMarkSuccess},
               {wxColour(210, 30, 30), kMarkFailure},
               {wxColour(120, 120, 120), kMarkSkipped},
               {wxColour(30, 100, 220), kMarkInProgress},
               {wxColour(220, 140, 0), kMarkProblem}};
  for (const auto& mark : marks) {
    wxBitmap bitmap(size, size, 32);
    bitmap.UseAlpha();
    {
      wxMemoryDC dc(bitmap);
      dc.SetBackground(*wxTRANSPARENT_BRUSH);
      dc.Clear();
      dc.SetPen(wxPen(mark.colour, std::max(2, size / 6)));
      dc.SetBrush(wxBrush(mark.colour));
      const int a = size / 5, b = size - size / 5, m = size / 2;
      switch (mark.shape) {
        case kMarkSuccess:  // a tick
          dc.DrawLine(a, m, m - 1, b - 1);
          dc.DrawLine(m - 1, b - 1, b, a);
          break;
        case kMarkFailure:  // a cross
          dc.DrawLine(a, a, b, b);
          dc.DrawLine(a, b, b, a);
          break;
        case kMarkSkipped:  // a dash
          dc.DrawLine(a, m, b, m);
          break;
        case kMarkInProgress:  // three dots
          for (int x : {a, m, b}) dc.DrawCircle(x, m, std::max(1, size / 10));
          break;
        case kMarkProblem: {  // a triangle with a gap for the exclamation mark
          const wxPoint triangle[] = {{m, a - 1}, {b + 1, b}, {a - 1, b}};
          dc.DrawPolygon(3, triangle);
          dc.SetPen(wxPen(*wxWHITE, std::max(1, size / 8)));
          dc.DrawLine(m, m - 2, m, b - 4);
          break;
        }
      }
    }
    marks_.Add(bitmap);
  }
  SetImageList(&marks_, wxIMAGE_LIST_SMALL);
}

// A paint of the list draws all 29 cells of each line it repaints, measuring every text, however
// few columns are in view; during a run of many phones, lines are repainted many times a
// second. While a paint runs, the cells out of view are handed over empty, which costs nothing
// to draw.
bool CPhoneListCtrl::PaintScope::ProcessEvent(wxEvent& event) {
  if (event.GetEventType() != wxEVT_PAINT) return wxEvtHandler::ProcessEvent(event);
  list_.NoteColumnsInView();
  list_.painting_ = true;
  const bool processed = wxEvtHandler::ProcessEvent(event);
  list_.painting_ = false;
  if (list_.onLinesPainted)
    list_.CallAfter([this] {
      if (list_.onLinesPainted) list_.onLinesPainted();
    });
  return processed;
}

int CPhoneListCtrl::ScrolledLeft() const {
  int left = 0;
  CalcUnscrolledPosition(0, 0, &left, nullptr);
  return left;
}

void CPhoneListCtrl::NoteColumnsInView() {
  int left = 0;
  CalcUnscrolledPosition(0, 0, &left, nullptr);
  const int right = left + lines_->GetClientSize().x;
  columnInView_.assign(static_cast<std::size_t>(GetColumnCount()), false);
  int start = 0;
  for (int column = 0; column < GetColumnCount(); ++column) {
    const int end = start + GetColumnWidth(column);
    columnInView_[static_cast<std::size_t>(column)] = end > left && start < right;
    start = end;
  }
}

void CPhoneListCtrl::RebuildView() {
  // Finding the selected lines walks every line: a list of a million phones with none selected
  // (as after a load) skips it.
  const bool anySelected = GetItemCount() > 0 && GetSelectedItemCount() > 0;
  const std::vector<int> selected = anySelected ? SelectedRows() : std::vector<int>();
  const int focused = anySelected ? FocusedRow() : -1;
  for (long item = anySelected ? GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED) : -1;
       item != -1; item = GetNextItem(item, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
    SetItemState(item, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  // The view sorts and filters by what the list shows, before it is decoded.
  view_.Rebuild(table_.RowCount(), [this](int row, int column) {
    return ShownCellText(column, table_.Cell(row, column));
  });
  SetItemCount(view_.ShownCount());
  SelectOnly(selected);
  if (const int place = view_.ViewIndex(focused); place >= 0)
    SetItemState(place, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
  if (view_.SortColumn() >= 0)
    ShowSortIndicator(view_.SortColumn(), view_.Ascending());
  else
    RemoveSortIndicator();
  Refresh();
  if (onViewChanged) onViewChanged();
}

void CPhoneListCtrl::OnHeaderClick(wxListEvent& event) {
  if (event.GetColumn() < 0) return;
  view_.OnHeaderClick(event.GetColumn());
  RebuildView();
}

void CPhoneListCtrl::OnHeaderRightClick(wxListEvent&) {
  wxMenu menu;
  menu.Append(kFitColumnsId, "&Fit Columns to Contents");
  const int chosen =
      chooseHeaderCommand ? chooseHeaderCommand(menu) : GetPopupMenuSelectionFromUser(menu);
  if (chosen == kFitColumnsId) FitColumnsToContents();
}

bool CPhoneListCtrl::IsOverHeader(const wxPoint& screenPoint) const {
  // The generic list control (GTK) has two children: the header on top, the rows below it.
  const wxWindow* rows = nullptr;
  for (const wxWindow* child : GetChildren())
    if (rows == nullptr || child->GetSize().y > rows->GetSize().y) rows = child;
  return rows != nullptr && GetScreenRect().Contains(screenPoint) &&
         screenPoint.y < rows->GetScreenRect().GetTop();
}

void CPhoneListCtrl::FitColumnsToContents() {
  // The padding leaves room for the cell's margins and the header's separators; the result
  // column also for its mark.
  const int padding = GetCharWidth() * 2 + 8;
  const int rows = GetItemCount();
  std::vector<int> widths = FitColumnWidths(
      GetColumnCount(), rows,
      [this](int place, int column) {
        const wxString text = place < 0 ? wxString(kItems[column].title)
                                        : DisplayedCell(view_.TableRow(place), column);
        return text.empty() ? 0 : GetTextExtent(text).x;
      },
      padding, GetCharWidth() * 60);
  if (!widths.empty()) widths[0] += marks_.GetSize().x + 4;
  for (int column = 0; column < GetColumnCount(); ++column)
    SetColumnWidth(column, widths[static_cast<std::size_t>(column)]);
}

int CPhoneListCtrl::ColumnWidthFor(int column) const {
  // The average over the 52 letters, as dialog base units are measured.
  const int letters = GetTextExtent("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ").x;
  const double scale = std::max(1.0, letters / 52.0 / kDesignCharWidth);
  return static_cast<int>(kItems[column].width * scale + 0.5);
}

std::vector<int> CPhoneListCtrl::SelectedRows() const {
  std::vector<int> places;
  for (long item = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); item != -1;
       item = GetNextItem(item, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
    places.push_back(static_cast<int>(item));
  return view_.TableRows(places);
}

int CPhoneListCtrl::FocusedRow() const {
  const long focused = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
  if (focused >= 0 && GetItemState(focused, wxLIST_STATE_SELECTED) != 0)
    return view_.TableRow(static_cast<int>(focused));
  return view_.TableRow(static_cast<int>(GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)));
}

void CPhoneListCtrl::EnsureRowVisible(int row) {
  if (const int place = view_.ViewIndex(row); place >= 0) EnsureVisible(place);
}

void CPhoneListCtrl::RefreshRow(int row) {
  if (const int place = view_.ViewIndex(row); place >= 0 && place < GetItemCount())
    RefreshItem(place);
}

wxString CPhoneListCtrl::DisplayedCell(int row, int column) const {
  return DisplayText(ShownCellText(column, table_.Cell(row, column)));
}

wxString CPhoneListCtrl::OnGetItemText(long item, long column) const {
  if (painting_ && column >= 0 && column < static_cast<long>(columnInView_.size()) &&
      !columnInView_[static_cast<std::size_t>(column)])
    return wxString();
  return DisplayedCell(view_.TableRow(static_cast<int>(item)), static_cast<int>(column));
}

int CPhoneListCtrl::OnGetItemImage(long item) const { return OnGetItemColumnImage(item, 0); }

int CPhoneListCtrl::OnGetItemColumnImage(long item, long column) const {
  if (column != 0) return -1;
  const int row = view_.TableRow(static_cast<int>(item));
  const ResultClass resultClass = ClassOfResult(table_.Cell(row, 0));
  if (resultClass == ResultClass::kNotRun && hasProblem_ && hasProblem_(row)) return kMarkProblem;
  return MarkOf(resultClass);
}

wxItemAttr* CPhoneListCtrl::OnGetItemAttr(long item) const {
  const int row = view_.TableRow(static_cast<int>(item));
  const ResultClass resultClass = ClassOfResult(table_.Cell(row, 0));
  const bool problem = hasProblem_ && hasProblem_(row);
  if (resultClass == ResultClass::kNotRun && !problem) return nullptr;
  const Rgb tint =
      RowTint(resultClass, problem, RgbOf(wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOX)));
  const int index =
      resultClass == ResultClass::kNotRun ? kProblemTint : static_cast<int>(resultClass);
  wxItemAttr& attr = tints_[static_cast<std::size_t>(index)];
  attr.SetBackgroundColour(ColourOf(tint));
  return &attr;
}

void CPhoneListCtrl::SelectOnly(const std::vector<int>& rows) {
  for (long item = GetSelectedItemCount() > 0
                       ? GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)
                       : -1;
       item != -1; item = GetNextItem(item, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
    SetItemState(item, 0, wxLIST_STATE_SELECTED);
  for (int row : rows)
    if (const int place = view_.ViewIndex(row); place >= 0 && place < GetItemCount())
      SetItemState(place, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}

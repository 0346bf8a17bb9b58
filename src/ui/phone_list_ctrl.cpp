#include "ui/phone_list_ctrl.h"

#include <wx/menu.h>

#include <algorithm>

#include "app/telvira_globals.h"
#include "app/window_geometry.h"
#include "config/item_table.h"
#include "ui/display_text.h"

namespace {
// The average character width, in pixels, of the font the item table's widths were made for.
constexpr double kDesignCharWidth = 6.0;
}  // namespace

CPhoneListCtrl::CPhoneListCtrl(wxWindow* parent)
    : wxListCtrl(parent, kPhoneListId, wxDefaultPosition, wxDefaultSize,
                 wxLC_REPORT | wxLC_VIRTUAL | wxLC_HRULES | wxLC_VRULES | wxBORDER_SUNKEN |
                     wxTAB_TRAVERSAL) {
  for (int column = 0; column < kItemCount; ++column)
    InsertColumn(column, kItems[column].title, wxLIST_FORMAT_CENTRE, ColumnWidthFor(column));
  SetItemCount(phoneTable.RowCount());
  Bind(wxEVT_LIST_COL_RIGHT_CLICK, &CPhoneListCtrl::OnHeaderRightClick, this);
  // The generic list has two windows: the column titles and the lines.
  for (wxWindow* child : GetChildren())
    if (m_pLines == nullptr && child->GetName() != "wxlistctrlcolumntitles") m_pLines = child;
  if (m_pLines != nullptr) m_pLines->PushEventHandler(&m_paintScope);
}

CPhoneListCtrl::~CPhoneListCtrl() {
  if (m_pLines != nullptr) m_pLines->RemoveEventHandler(&m_paintScope);
}

// A paint of the list draws all 29 cells of each line it repaints, measuring every text, however
// few columns are in view; during a run of many phones, lines are repainted many times a
// second. While a paint runs, the cells out of view are handed over empty, which costs nothing
// to draw.
bool CPhoneListCtrl::PaintScope::ProcessEvent(wxEvent& event) {
  if (event.GetEventType() != wxEVT_PAINT) return wxEvtHandler::ProcessEvent(event);
  m_list.NoteColumnsInView();
  m_list.m_bPainting = true;
  const bool processed = wxEvtHandler::ProcessEvent(event);
  m_list.m_bPainting = false;
  return processed;
}

void CPhoneListCtrl::NoteColumnsInView() {
  int left = 0;
  CalcUnscrolledPosition(0, 0, &left, nullptr);
  const int right = left + m_pLines->GetClientSize().x;
  m_columnInView.assign(static_cast<std::size_t>(GetColumnCount()), false);
  int start = 0;
  for (int column = 0; column < GetColumnCount(); ++column) {
    const int end = start + GetColumnWidth(column);
    m_columnInView[static_cast<std::size_t>(column)] = end > left && start < right;
    start = end;
  }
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
  // The padding leaves room for the cell's margins and the header's separators.
  const int padding = GetCharWidth() * 2 + 8;
  const int rows = GetItemCount();
  const std::vector<int> widths = FitColumnWidths(
      GetColumnCount(), rows,
      [this](int row, int column) {
        const wxString text = row < 0 ? wxString(kItems[column].title) : DisplayedCell(row, column);
        return text.empty() ? 0 : GetTextExtent(text).x;
      },
      padding, GetCharWidth() * 60);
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
  std::vector<int> rows;
  for (long item = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); item != -1;
       item = GetNextItem(item, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
    rows.push_back(static_cast<int>(item));
  return rows;
}

wxString CPhoneListCtrl::DisplayedCell(int row, int column) {
  return DisplayText(ShownCellText(column, phoneTable.Cell(row, column)));
}

wxString CPhoneListCtrl::OnGetItemText(long item, long column) const {
  if (m_bPainting && column >= 0 && column < static_cast<long>(m_columnInView.size()) &&
      !m_columnInView[static_cast<std::size_t>(column)])
    return wxString();
  return DisplayedCell(static_cast<int>(item), static_cast<int>(column));
}

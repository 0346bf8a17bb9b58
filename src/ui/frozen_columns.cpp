#include "ui/frozen_columns.h"

#include <wx/settings.h>
#include <wx/utils.h>

#include <algorithm>

#include "config/item_table.h"
#include "ui/phone_list_ctrl.h"

namespace {
// The table's columns the part keeps, in its order.
constexpr int kFrozen[] = {col::kUpdateResult, col::kMac, col::kIpAddress};
constexpr int kFrozenCount = 3;
}  // namespace

CFrozenColumns::CFrozenColumns(wxWindow* parent, CPhoneListCtrl& list)
    : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                 wxLC_REPORT | wxLC_VIRTUAL | wxLC_HRULES | wxLC_VRULES | wxBORDER_SUNKEN),
      m_list(list) {
  for (int column : kFrozen)
    InsertColumn(column == kFrozen[0] ? 0 : GetColumnCount(), kItems[column].title,
                 wxLIST_FORMAT_CENTRE, list.GetColumnWidth(column));
  SetImageList(list.GetImageList(wxIMAGE_LIST_SMALL), wxIMAGE_LIST_SMALL);
  Hide();
  Bind(wxEVT_LIST_ITEM_SELECTED, &CFrozenColumns::OnSelected, this);
  Bind(wxEVT_LIST_COL_CLICK, &CFrozenColumns::OnHeaderClick, this);
  Bind(wxEVT_CONTEXT_MENU, &CFrozenColumns::OnContextMenu, this);
}

void CFrozenColumns::Follow() {
  const int left = m_list.ScrolledLeft();
  if (left <= 0 || m_list.GetItemCount() == 0 || !m_list.IsShown()) {
    if (IsShown()) Hide();
    return;
  }
  int width = 0;
  for (int i = 0; i < kFrozenCount; ++i) {
    const int wanted = m_list.GetColumnWidth(kFrozen[i]);
    if (GetColumnWidth(i) != wanted) SetColumnWidth(i, wanted);
    width += wanted;
  }
  if (GetItemCount() != m_list.GetItemCount()) SetItemCount(m_list.GetItemCount());
  const wxRect table = m_list.GetRect();
  // The table's own scroll bar stays uncovered; the part's lines scroll with the table's, but a
  // part with more lines than it can show needs its bar to be moved by the wheel too.
  const int bar = std::max(wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y, &m_list), 12);
  const int height = std::max(table.height - bar, 0);
  if (GetCountPerPage() < GetItemCount())
    width += std::max(wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this), 12);
  width += 4;  // the border
  // In a window too narrow for them and something beside them, the columns are not kept.
  if (width > table.width * 2 / 3) {
    if (IsShown()) Hide();
    return;
  }
  const wxRect place(table.x, table.y, width, height);
  if (GetRect() != place) SetSize(place);
  bool changed = !IsShown();
  if (changed) Show();
  // The same lines as the table: its top line is ours.
  const int top = m_list.TopPlace(), mine = static_cast<int>(GetTopItem());
  wxRect line;
  if (top != mine && GetItemRect(0, line)) {
    ScrollList(0, (top - mine) * line.height);
    changed = true;
  }
  // Painted again only when something it shows changed: a paint of its own must not lead to
  // another of the table's and back.
  std::vector<long> selected;
  for (long item = m_list.GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); item != -1;
       item = m_list.GetNextItem(item, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
    selected.push_back(item);
  if (selected != m_lastSelected || m_list.GetItemCount() != m_nLastCount) changed = true;
  m_lastSelected = std::move(selected);
  m_nLastCount = m_list.GetItemCount();
  if (changed) Refresh();
}

void CFrozenColumns::RefreshLines() {
  if (IsShown()) Refresh();
}

wxString CFrozenColumns::OnGetItemText(long item, long column) const {
  return column >= 0 && column < kFrozenCount ? m_list.PlaceText(item, kFrozen[column])
                                              : wxString();
}

int CFrozenColumns::OnGetItemImage(long item) const { return m_list.PlaceImage(item); }

int CFrozenColumns::OnGetItemColumnImage(long item, long column) const {
  return column == 0 ? m_list.PlaceImage(item) : -1;
}

wxItemAttr* CFrozenColumns::OnGetItemAttr(long item) const {
  // The table's selection is shown here too; this part never holds one of its own.
  if (m_list.GetItemState(item, wxLIST_STATE_SELECTED) != 0) {
    m_selected.SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT));
    m_selected.SetTextColour(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT));
    return &m_selected;
  }
  return m_list.PlaceAttr(item);
}

void CFrozenColumns::OnSelected(wxListEvent& event) {
  const long place = event.GetIndex();
  SetItemState(place, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  if (place < 0 || place >= m_list.GetItemCount()) return;
  if (wxGetKeyState(WXK_CONTROL)) {
    const bool selected = m_list.GetItemState(place, wxLIST_STATE_SELECTED) != 0;
    m_list.SetItemState(place, selected ? 0 : wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  } else {
    for (long item = m_list.GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); item != -1;
         item = m_list.GetNextItem(item, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
      m_list.SetItemState(item, 0, wxLIST_STATE_SELECTED);
    m_list.SetItemState(place, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  }
  m_list.SetItemState(place, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
  m_list.SetFocus();
  Refresh();
}

void CFrozenColumns::OnHeaderClick(wxListEvent& event) {
  if (event.GetColumn() < 0 || event.GetColumn() >= kFrozenCount) return;
  m_list.View().OnHeaderClick(kFrozen[event.GetColumn()]);
  m_list.RebuildView();
}

void CFrozenColumns::OnContextMenu(wxContextMenuEvent& event) {
  // The table's menu, as a right click on the table would open it.
  wxContextMenuEvent forwarded(wxEVT_CONTEXT_MENU, m_list.GetId(), event.GetPosition());
  forwarded.SetEventObject(&m_list);
  m_list.GetEventHandler()->ProcessEvent(forwarded);
}

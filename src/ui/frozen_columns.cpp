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
      list_(list) {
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
  const int left = list_.ScrolledLeft();
  if (left <= 0 || list_.GetItemCount() == 0 || !list_.IsShown()) {
    if (IsShown()) Hide();
    return;
  }
  int width = 0;
  for (int i = 0; i < kFrozenCount; ++i) {
    const int wanted = list_.GetColumnWidth(kFrozen[i]);
    if (GetColumnWidth(i) != wanted) SetColumnWidth(i, wanted);
    width += wanted;
  }
  if (GetItemCount() != list_.GetItemCount()) SetItemCount(list_.GetItemCount());
  const wxRect table = list_.GetRect();
  // The table's own scroll bar stays uncovered; the part's lines scroll with the table's, but a
  // part with more lines than it can show needs its bar to be moved by the wheel too.
  const int bar = std::max(wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y, &list_), 12);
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
  const int top = list_.TopPlace(), mine = static_cast<int>(GetTopItem());
  wxRect line;
  if (top != mine && GetItemRect(0, line)) {
    ScrollList(0, (top - mine) * line.height);
    changed = true;
  }
  // Painted again only when something it shows changed: a paint of its own must not lead to
  // another of the table's and back.
  std::vector<long> selected;
  for (long item = list_.GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); item != -1;
       item = list_.GetNextItem(item, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
    selected.push_back(item);
  if (selected != lastSelected_ || list_.GetItemCount() != lastCount_) changed = true;
  lastSelected_ = std::move(selected);
  lastCount_ = list_.GetItemCount();
  if (changed) Refresh();
}

void CFrozenColumns::RefreshLines() {
  if (IsShown()) Refresh();
}

wxString CFrozenColumns::OnGetItemText(long item, long column) const {
  return column >= 0 && column < kFrozenCount ? list_.PlaceText(item, kFrozen[column]) : wxString();
}

int CFrozenColumns::OnGetItemImage(long item) const { return list_.PlaceImage(item); }

int CFrozenColumns::OnGetItemColumnImage(long item, long column) const {
  return column == 0 ? list_.PlaceImage(item) : -1;
}

wxItemAttr* CFrozenColumns::OnGetItemAttr(long item) const {
  // The table's selection is shown here too; this part never holds one of its own.
  if (list_.GetItemState(item, wxLIST_STATE_SELECTED) != 0) {
    selected_.SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT));
    selected_.SetTextColour(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT));
    return &selected_;
  }
  return list_.PlaceAttr(item);
}

void CFrozenColumns::OnSelected(wxListEvent& event) {
  const long place = event.GetIndex();
  SetItemState(place, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  if (place < 0 || place >= list_.GetItemCount()) return;
  if (wxGetKeyState(WXK_CONTROL)) {
    const bool selected = list_.GetItemState(place, wxLIST_STATE_SELECTED) != 0;
    list_.SetItemState(place, selected ? 0 : wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  } else {
    for (long item = list_.GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); item != -1;
         item = list_.GetNextItem(item, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
      list_.SetItemState(item, 0, wxLIST_STATE_SELECTED);
    list_.SetItemState(place, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  }
  list_.SetItemState(place, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
  list_.SetFocus();
  Refresh();
}

void CFrozenColumns::OnHeaderClick(wxListEvent& event) {
  if (event.GetColumn() < 0 || event.GetColumn() >= kFrozenCount) return;
  list_.View().OnHeaderClick(kFrozen[event.GetColumn()]);
  list_.RebuildView();
}

void CFrozenColumns::OnContextMenu(wxContextMenuEvent& event) {
  // The table's menu, as a right click on the table would open it.
  wxContextMenuEvent forwarded(wxEVT_CONTEXT_MENU, list_.GetId(), event.GetPosition());
  forwarded.SetEventObject(&list_);
  list_.GetEventHandler()->ProcessEvent(forwarded);
}

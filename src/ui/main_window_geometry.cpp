/*
 * Carries geometry between the remembered profile and the frame with its list. On the way in,
 * column widths are set first, because the first start's width is their sum. The rectangle
 * follows, and maximizing comes last, so that the frame has a normal rectangle to return to.
 */
#include "ui/main_window_geometry.h"

#include <wx/display.h>
#include <wx/frame.h>
#include <wx/settings.h>

#include <algorithm>
#include <vector>

#include "app/window_geometry.h"
#include "config/item_table.h"
#include "ui/phone_list_ctrl.h"

namespace {
WindowRect WorkArea(const wxFrame& frame) {
  const wxRect area = wxDisplay(&frame).GetClientArea();
  return {area.x, area.y, area.width, area.height};
}
}  // namespace

void PlaceMainWindow(wxFrame& frame, CPhoneListCtrl& list, int margin) {
  if (const auto widths = RememberedColumnWidths(kItemCount))
    for (int column = 0; column < kItemCount; ++column)
      list.SetColumnWidth(column, (*widths)[static_cast<std::size_t>(column)]);

  const WindowRect area = WorkArea(frame);
  // Given in dialog units, so the smallest size grows with the font.
  const wxSize least = frame.ConvertDialogToPixels(wxSize(120, 80));
  WindowRect rect;
  if (const auto remembered = RememberedWindowRect()) {
    rect = FitIntoWorkArea(*remembered, area, least.x, least.y);
  } else {
    int columns = 0;
    for (int column = 0; column < kItemCount; ++column) columns += list.GetColumnWidth(column);
    const wxSize frameExtra = frame.GetSize() - frame.GetClientSize();
    const int listExtra = list.GetSize().x - list.GetClientSize().x +
                          wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, &list) + 4;
    // With columns of 900 in all, a frame extra of 2, a margin of 10 and a list extra of 20, this
    // adds 2 + 20 + 20 = 42.
    const int extra = frameExtra.x + 2 * margin + std::max(listExtra, 0);
    const int height =
        std::max(frame.ConvertDialogToPixels(wxSize(0, 243)).y + frameExtra.y, area.height * 2 / 3);
    rect = FirstWindowRect(columns, extra, height, area);
  }
  frame.SetSize(rect.x, rect.y, rect.width, rect.height);
  if (RememberedWindowMaximized()) frame.Maximize();
}

void RememberMainWindow(const wxFrame& frame, const CPhoneListCtrl& list) {
  // A maximized or minimized window's size says nothing about the one to return to.
  if (!frame.IsMaximized() && !frame.IsIconized() && !frame.IsFullScreen()) {
    const wxRect rect = frame.GetRect();
    RememberWindowRect({rect.x, rect.y, rect.width, rect.height});
  }
  // Recorded in every state: a window closed maximized keeps its earlier rectangle beside this
  // flag.
  RememberWindowMaximized(frame.IsMaximized());
  std::vector<int> widths;
  for (int column = 0; column < list.GetColumnCount(); ++column)
    widths.push_back(list.GetColumnWidth(column));
  RememberColumnWidths(widths);
}

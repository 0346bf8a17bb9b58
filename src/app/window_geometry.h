// Where the main window opens and how wide its columns are: the first start's size (wide
// enough for every column, as the screen allows), the size, place and column widths the
// profile remembers (section "Window"), and the widths that fit the columns to their texts.
// Plain pixels; the window measures, these rules decide. UI thread.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct WindowRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const WindowRect&) const = default;
};

// The first start: the width that shows every column (columnsWidth plus what the frame, the
// margins and the scroll bar take, extraWidth), no wider than the screen's work area, centred
// on it; the height wanted, no taller than the work area.
WindowRect FirstWindowRect(int columnsWidth, int extraWidth, int wantedHeight,
                           const WindowRect& workArea);

// A remembered rectangle, moved and shrunk where needed so that it lies within the work area
// (a screen that has become smaller, a monitor that is gone). Never smaller than least.
WindowRect FitIntoWorkArea(WindowRect rect, const WindowRect& workArea, int leastWidth,
                           int leastHeight);

// The profile's window rectangle (the one of the window before it was maximized); none when
// it was never saved or is not whole. Whether the window was maximized when it closed.
std::optional<WindowRect> RememberedWindowRect();
void RememberWindowRect(const WindowRect& rect);
bool RememberedWindowMaximized();
void RememberWindowMaximized(bool maximized);

// The profile's column widths; none unless there is a sane width for each of count columns.
std::optional<std::vector<int>> RememberedColumnWidths(int count);
void RememberColumnWidths(const std::vector<int>& widths);

// The widths that show each column's title and every cell whole: the widest text plus
// padding, at most maxWidth. textWidth(row, column) measures a cell; row -1 is the title.
std::vector<int> FitColumnWidths(int columns, int rows,
                                 const std::function<int(int row, int column)>& textWidth,
                                 int padding, int maxWidth);

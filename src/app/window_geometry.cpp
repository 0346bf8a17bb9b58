/*
 * Computes window rectangles and column widths as plain integers and keeps them in the profile.
 * Reading is strict: a missing or implausible value makes the whole rectangle or width list count
 * as absent, so a caller needs a fallback such as FirstWindowRect or FitColumnWidths. A remembered
 * rectangle is checked for plausible numbers alone; FitIntoWorkArea is what brings it onto the
 * current screen.
 */
#include "app/window_geometry.h"

#include <algorithm>
#include <charconv>

#include "platform/comma_list.h"
#include "platform/registry.h"

namespace {
constexpr const char* kWindowSection = "Window";
// A column narrower than this cannot be grabbed again; wider than this is a broken value.
constexpr int kLeastColumn = 8;
constexpr int kMostColumn = 4000;

// The end test rejects a number with trailing text, such as "12px"; from_chars itself reports an
// empty item or an overflow as an error.
std::optional<int> Number(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}
}  // namespace

WindowRect FirstWindowRect(int columnsWidth, int extraWidth, int wantedHeight,
                           const WindowRect& workArea) {
  WindowRect rect;
  rect.width = std::min(columnsWidth + extraWidth, workArea.width);
  rect.height = std::min(wantedHeight, workArea.height);
  // Half of the spare width goes to the left: a window 1000 wide on an area 1920 wide at x 0
  // starts at 460.
  rect.x = workArea.x + (workArea.width - rect.width) / 2;
  rect.y = workArea.y + (workArea.height - rect.height) / 2;
  return rect;
}

WindowRect FitIntoWorkArea(WindowRect rect, const WindowRect& workArea, int leastWidth,
                           int leastHeight) {
  // The least size is applied last and so wins over a smaller work area.
  rect.width = std::max(std::min(rect.width, workArea.width), leastWidth);
  rect.height = std::max(std::min(rect.height, workArea.height), leastHeight);
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
  // not allow, when the least size exceeds the work area. The rectangle then starts at the area's
  // edge.
  rect.x = std::clamp(rect.x, workArea.x,
                      std::max(workArea.x, workArea.x + workArea.width - rect.width));
  rect.y = std::clamp(rect.y, workArea.y,
                      std::max(workArea.y, workArea.y + workArea.height - rect.height));
  return rect;
}

std::optional<WindowRect> RememberedWindowRect() {
  // A window can lie at 0 or at a negative place, so a missing coordinate needs a default outside
  // the accepted range; for a size, 0 already means missing.
  constexpr long long kMissing = -1000000;
  const long long x = Profile::GetInt(kWindowSection, "X", kMissing);
  const long long y = Profile::GetInt(kWindowSection, "Y", kMissing);
  const long long width = Profile::GetInt(kWindowSection, "Width", 0);
  const long long height = Profile::GetInt(kWindowSection, "Height", 0);
  // The bounds also keep the narrowing casts below from changing a value.
  if (x == kMissing || y == kMissing || width <= 0 || height <= 0 || width > 100000 ||
      height > 100000 || x < -100000 || x > 100000 || y < -100000 || y > 100000)
    return std::nullopt;
  return WindowRect{static_cast<int>(x), static_cast<int>(y), static_cast<int>(width),
                    static_cast<int>(height)};
}

void RememberWindowRect(const WindowRect& rect) {
  Profile::WriteInt(kWindowSection, "X", rect.x);
  Profile::WriteInt(kWindowSection, "Y", rect.y);
  Profile::WriteInt(kWindowSection, "Width", rect.width);
  Profile::WriteInt(kWindowSection, "Height", rect.height);
}

bool RememberedWindowMaximized() { return Profile::GetInt(kWindowSection, "Maximized", 0) == 1; }

void RememberWindowMaximized(bool maximized) {
  Profile::WriteInt(kWindowSection, "Maximized", maximized ? 1 : 0);
}

std::optional<std::vector<int>> RememberedColumnWidths(int count) {
  const std::string text = Profile::GetString(kWindowSection, "ColumnWidths", "");
  std::vector<int> widths;
  for (std::string_view item : SplitCommaList(text)) {
    const std::optional<int> width = Number(item);
    // One bad item drops the whole list, because leaving out just that item would shift the later
    // widths onto the wrong columns.
    if (!width || *width < kLeastColumn || *width > kMostColumn) return std::nullopt;
    widths.push_back(*width);
  }
  if (static_cast<int>(widths.size()) != count) return std::nullopt;
  return widths;
}

void RememberColumnWidths(const std::vector<int>& widths) {
  std::string text;
  for (int width : widths) {
    if (!text.empty()) text += ',';
    // Clamped to the range the reader accepts, since one width outside it would make the whole
    // saved list unusable: a column dragged to 0 is stored as 8.
    text += std::to_string(std::clamp(width, kLeastColumn, kMostColumn));
  }
  Profile::WriteString(kWindowSection, "ColumnWidths", text);
}

std::vector<int> FitColumnWidths(int columns, int rows,
                                 const std::function<int(int row, int column)>& textWidth,
                                 int padding, int maxWidth) {
  std::vector<int> widths(static_cast<std::size_t>(std::max(columns, 0)), 0);
  for (int column = 0; column < columns; ++column) {
    int widest = 0;
    for (int row = -1; row < rows; ++row) widest = std::max(widest, textWidth(row, column));
    // The cap comes after the padding: a widest text of 95 with padding 12 and maxWidth 100 gives
    // 100.
    widths[static_cast<std::size_t>(column)] = std::min(widest + padding, maxWidth);
  }
  return widths;
}

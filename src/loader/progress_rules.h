// What the progress window shows and where it goes: the percentage of a bar that advances by
// fixed steps, and the place of each loader's window so that the windows of one run cascade
// around the centre of the screen. Stateless functions and a small counter; any thread.
#pragma once
#include <string>

// The percentage for position x of the range lower ... upper: (x - lower) * 100 / (upper -
// lower) in integers; anything but exactly 100 is taken modulo 100; "%d%" without blanks.
// An empty range shows "0%".
std::string ProgressPercentText(long long x, long long lower, long long upper);

// The bar's model: range, step, position and the percentage text on show.
class ProgressCounter {
 public:
  static constexpr const char* kInitialText = " 0 %";

  // Range 0 ... 100, step 1, position at the lower bound.
  ProgressCounter() = default;

  void SetRange(long long lower, long long upper);  // the position is kept within it
  void SetStep(long long step);
  // Advances by one step (the bar stops at the upper bound) and takes the percentage for the
  // position before the step plus the step. True when that text differs from the one on show,
  // which is then replaced: an unchanged percentage needs no repaint.
  bool Step();

  long long Lower() const { return lower_; }
  long long Upper() const { return upper_; }
  long long Position() const { return position_; }
  const std::string& PercentText() const { return text_; }

 private:
  long long lower_ = 0;
  long long upper_ = 100;
  long long step_ = 1;
  long long position_ = 0;
  std::string text_ = kInitialText;
};

struct WindowPlace {
  int left;
  int top;
};

// The place of loader slot's window (width x height) on a screen of screenWidth x
// screenHeight when loaderCount loaders run at once: the group is centred and each slot sits
// 30 pixels right of and 15 below the one before. A place that would put the window (partly)
// off the screen is moved onto it; a window larger than the screen starts at its top left.
WindowPlace ProgressWindowPlace(int width, int height, int screenWidth, int screenHeight,
                                int loaderCount, int slot);

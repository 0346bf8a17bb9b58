/*
 * Computes the percentage text of a stepping bar and the cascaded place of a window. Both work in
 * 64-bit integers and clamp the result.
 */
#include "loader/progress_rules.h"

#include <algorithm>

namespace {

constexpr long long kSlotRight = 30;
constexpr long long kSlotDown = 15;

int Cascade(long long window, long long screen, long long count, long long slot, long long shift) {
  // With window 300, screen 1000, count 2 and shift 30, slot 0 lands at 320 and slot 1 at 350.
  const long long place = (screen - window - shift * count) / 2 + shift * slot;
  // Never negative, since clamp needs an upper bound that is not below the lower one.
  const long long last = std::max(0LL, screen - window);
  return static_cast<int>(std::clamp(place, 0LL, last));
}

}  // namespace

std::string ProgressPercentText(long long x, long long lower, long long upper) {
  // Sixty-four bits, so that large images do not overflow the product.
  long long p = upper > lower ? (x - lower) * 100 / (upper - lower) : 0;
  if (p != 100) p %= 100;
  return std::to_string(p) + "%";
}

void ProgressCounter::SetRange(long long lower, long long upper) {
  lower_ = lower;
  upper_ = upper;
  position_ = std::clamp(position_, lower_, std::max(lower_, upper_));
}

void ProgressCounter::SetStep(long long step) { step_ = step; }

bool ProgressCounter::Step() {
  // Kept unclamped for the text: from 95 with step 10 the bar stops at 100, but the text is "5%".
  const long long shown = position_ + step_;
  position_ = std::clamp(shown, lower_, std::max(lower_, upper_));
  std::string text = ProgressPercentText(shown, lower_, upper_);
  if (text == text_) return false;
  text_ = std::move(text);
  return true;
}

WindowPlace ProgressWindowPlace(int width, int height, int screenWidth, int screenHeight,
                                int loaderCount, int slot) {
  return {Cascade(width, screenWidth, loaderCount, slot, kSlotRight),
          Cascade(height, screenHeight, loaderCount, slot, kSlotDown)};
}

/*
 * Decides whether a started row scrolls the list, remembering each followed row, even one already
 * in view.
 */
#include "app/list_follow.h"

bool ListFollower::ShouldScrollTo(int row, int firstVisible, int visibleRows) {
  const auto inView = [&](int r) { return r >= firstVisible && r < firstVisible + visibleRows; };
  const bool follow = lastFollowed_ < 0 || inView(lastFollowed_) || inView(row);
  if (!follow) return false;
  lastFollowed_ = row;
  return !inView(row);
}

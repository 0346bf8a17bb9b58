#include "app/list_follow.h"

bool ListFollower::ShouldScrollTo(int row, int firstVisible, int visibleRows) {
  const auto inView = [&](int r) { return r >= firstVisible && r < firstVisible + visibleRows; };
  const bool follow = m_nLastFollowed < 0 || inView(m_nLastFollowed) || inView(row);
  if (!follow) return false;
  m_nLastFollowed = row;
  return !inView(row);
}

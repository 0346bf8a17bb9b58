// ListFollower: whether the phone table scrolls to the phone a run has just started. It keeps
// following while the phone it followed last is still in view; once the user has scrolled that
// phone out of view it leaves the list where the user put it, and follows again as soon as the
// phone it followed last, or the phone just started, is back in view. UI thread.
#pragma once

class ListFollower {
 public:
  // A new run: its first phone is followed whatever the list shows.
  void Reset() { lastFollowed_ = -1; }

  // row: the phone-table row just started; the list shows visibleRows rows from firstVisible
  // on. True when the list should scroll to make row visible.
  bool ShouldScrollTo(int row, int firstVisible, int visibleRows);

 private:
  int lastFollowed_ = -1;
};

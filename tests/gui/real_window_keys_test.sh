#!/usr/bin/env bash
# The real Telvira window driven as a user drives it (xdotool under tests/gui/run-under-xvfb):
# Esc in an open menu closes the menu and leaves the program running; Esc with no menu open
# ends it. tests/gui/real_window_keys_test.sh TELVIRA
set -uo pipefail
. "$(dirname "$0")/real_window.sh"
RealWindowSetUp keys 10
StartTelvira

menu_shown() { [ "$(xdotool search --onlyvisible --name '' 2>/dev/null | wc -l)" -gt "$windows" ]; }

WaitForMainWindow
xdotool windowmove --sync "$window" 0 0
windows=$(xdotool search --onlyvisible --name '' | wc -l)

# The Tools menu, a little to the right of File on the menu bar; then Esc.
xdotool mousemove --sync 62 12 click 1
until_true menu_shown || fail "the Tools menu did not open"
xdotool key Escape
until_true bash -c '! ( '"$(declare -f menu_shown)"'; windows='"$windows"'; menu_shown )' ||
  fail "Esc did not close the menu"
# Still there and still answering: the Help menu opens after it (a window that Esc closed
# would be gone by then), and Esc closes that menu too.
xdotool mousemove --sync 111 12 click 1
until_true menu_shown || fail "Esc in an open menu ended Telvira"
xdotool key Escape
until_true bash -c '! ( '"$(declare -f menu_shown)"'; windows='"$windows"'; menu_shown )' ||
  fail "Esc did not close the Help menu"
main_window_shown || fail "Esc in an open menu closed the window"

# No menu open: Esc is the window's Cancel and ends the program.
EndWithEsc "Esc without a menu did not end Telvira"
echo "real window keys: ok"

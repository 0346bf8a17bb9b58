#!/usr/bin/env bash
# The real Telvira window driven as a user drives it (xdotool under tests/gui/run-under-xvfb):
# Esc in an open menu closes the menu and leaves the program running; Esc with no menu open
# ends it. tests/gui/real_window_keys_test.sh TELVIRA
set -uo pipefail
telvira=$1
command -v xdotool >/dev/null || { echo "xdotool is not installed, skipped" >&2; exit 77; }

work=$(mktemp -d "${TMPDIR:-/tmp}/telv-keys-XXXXXX") || exit 1
trap 'kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
export TELVIRA_HKCU=$work/hkcu GSETTINGS_BACKEND=memory
cd "$work" || exit 1
"$telvira" >"$work/telvira.log" 2>&1 &
pid=$!

fail() { echo "FAIL: $*" >&2; cat "$work/telvira.log" >&2; exit 1; }
# Waits up to 10 s for a condition that a command tests.
until_true() { for _ in $(seq 100); do "$@" && return 0; sleep 0.1; done; return 1; }
window_shown() { window=$(xdotool search --onlyvisible --name '^Telvira Version' | head -1); [ -n "$window" ]; }
menu_shown() { [ "$(xdotool search --onlyvisible --name '' 2>/dev/null | wc -l)" -gt "$windows" ]; }
ended() { ! kill -0 "$pid" 2>/dev/null; }

until_true window_shown || fail "the main window did not show"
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
window_shown || fail "Esc in an open menu closed the window"

# No menu open: Esc is the window's Cancel and ends the program.
xdotool windowfocus --sync "$window" key Escape
until_true ended || fail "Esc without a menu did not end Telvira"
wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "Telvira ended with status $status"
echo "real window keys: ok"

#!/usr/bin/env bash
# The real Telvira window's "update processing, pls wait..." box closes when the run ends
# (xdotool, inside lab/with-lab under tests/gui/run-under-xvfb, with openbox when it is
# installed): Esc during a setting run over slow lab phones opens the box; once the run has
# written its results table that box is gone, the end-of-run box shows in its place, and after
# it no box is left.
#   tests/gui/real_window_busy_box_test.sh TELVIRA
set -uo pipefail
. "$(dirname "$0")/real_window.sh"
RealWindowSetUp busy-box 40 lab
if command -v openbox >/dev/null; then
  StartOpenbox "$work/openbox.log" || exit 1
else
  echo "openbox is not installed: without a window manager"
fi

# Three slow phones of the lab; the file chooser starts at this file, so Enter opens it.
LabFleet 11 12 13
ChooserStartsAtFleet
StartTelvira

one_box() { [ "$(boxes | wc -l)" -eq 1 ]; }
no_box() { [ -z "$(boxes)" ]; }

WaitForMainWindow
OpenFleet
UpdateSettingWithOk

# Esc asks to close the window while the run goes on: the busy box.
xdotool windowfocus --sync "$window" key Escape
until_true one_box || fail "Esc during the run showed no box"
busy=$(boxes)
table_written && fail "the run ended before its busy box could be seen; slower phones are needed"

until_true table_written || fail "the run wrote no results table"
grep -q '^Success: Config,' "$(table)" || fail "no phone was updated: $(cat "$(table)")"
until_true bash -c "! xwininfo -id $busy 2>/dev/null | grep -q 'Map State: IsViewable'" ||
  fail "\"update processing, pls wait...\" stayed open after the run had ended"
# The end-of-run box, a new one, is then the only box.
until_true one_box || fail "no end-of-run box"
[ "$(boxes)" != "$busy" ] || fail "the busy box is still the box shown"
xdotool windowfocus --sync "$(boxes)" key Return
until_true no_box || fail "a box is left after the end-of-run box: $(boxes)"

EndWithEsc
if GtkComplaints "$work/telvira.log" >&2; then fail "GTK complained"; fi
echo "real window busy box: ok"

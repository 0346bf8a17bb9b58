#!/usr/bin/env bash
# The real Telvira window under a window manager (openbox, under tests/gui/run-under-xvfb): it
# starts, File > Open shows its chooser and Esc ends the program, and GTK never complains on
# stderr (no Gtk-CRITICAL, no Gtk-WARNING).
#   tests/gui/real_window_wm_test.sh TELVIRA
set -uo pipefail
command -v openbox >/dev/null || { echo "openbox is not installed, skipped" >&2; exit 77; }
. "$(dirname "$0")/real_window.sh"
RealWindowSetUp wm 20
StartOpenbox "$work/openbox.log" || exit 1
StartTelvira stderr-apart

WaitForMainWindow
xdotool windowfocus --sync "$window" key alt+f o
until_true shown '^Open$' || fail "File > Open showed no chooser"
xdotool key Escape
until_true gone '^Open$' || fail "Esc did not close the chooser"
EndWithEsc
if GtkComplaints "$work/telvira.err" >&2; then fail "GTK complained on stderr"; fi
echo "real window under a window manager: ok"

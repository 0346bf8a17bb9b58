#!/usr/bin/env bash
# The real Telvira window under a window manager (openbox, under tests/gui/run-under-xvfb): it
# starts, File > Open shows its chooser and Esc ends the program, and GTK never complains on
# stderr (no Gtk-CRITICAL, no Gtk-WARNING).
#   tests/gui/real_window_wm_test.sh TELVIRA
set -uo pipefail
telvira=$1
command -v xdotool >/dev/null || { echo "xdotool is not installed, skipped" >&2; exit 77; }
command -v openbox >/dev/null || { echo "openbox is not installed, skipped" >&2; exit 77; }
. "$(dirname "$0")/openbox.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/telv-wm-XXXXXX") || exit 1
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; StopOpenbox; rm -rf "$work"' EXIT
export TELVIRA_HKCU=$work/hkcu GSETTINGS_BACKEND=memory
cd "$work" || exit 1
StartOpenbox "$work/openbox.log" || exit 1

"$telvira" >"$work/telvira.out" 2>"$work/telvira.err" &
pid=$!

fail() { echo "FAIL: $*" >&2; cat "$work/telvira.err" >&2; exit 1; }
# Waits up to 20 s for a condition that a command tests.
until_true() { for _ in $(seq 200); do "$@" && return 0; sleep 0.1; done; return 1; }
shown() { xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
gone() { ! shown "$1"; }

until_true shown '^Telvira Version' || fail "the main window did not show"
window=$(xdotool search --onlyvisible --name '^Telvira Version' | head -1)
xdotool windowfocus --sync "$window" key alt+f o
until_true shown '^Open$' || fail "File > Open showed no chooser"
xdotool key Escape
until_true gone '^Open$' || fail "Esc did not close the chooser"
xdotool windowfocus --sync "$window" key Escape
until_true bash -c "! kill -0 $pid 2>/dev/null" || fail "Esc did not end Telvira"
wait "$pid"
status=$?
pid=""
[ "$status" -eq 0 ] || fail "Telvira ended with status $status"
if GtkComplaints "$work/telvira.err" >&2; then fail "GTK complained on stderr"; fi
echo "real window under a window manager: ok"

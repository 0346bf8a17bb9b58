#!/usr/bin/env bash
# The real Telvira window's "update processing, pls wait..." box closes when the run ends
# (xdotool, inside lab/with-lab under tests/gui/run-under-xvfb, with openbox when it is
# installed): Esc during a setting run over slow lab phones opens the box; once the run has
# written its results table that box is gone, the end-of-run box shows in its place, and after
# it no box is left.
#   tests/gui/real_window_busy_box_test.sh TELVIRA
set -uo pipefail
telvira=$1
command -v xdotool >/dev/null || { echo "xdotool is not installed, skipped" >&2; exit 77; }
[ -n "${TELVIRA_LAB_STATE:-}" ] || { echo "not inside the lab, skipped" >&2; exit 77; }
. "$(dirname "$0")/openbox.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/telv-busy-XXXXXX") || exit 1
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; StopOpenbox; rm -rf "$work"' EXIT
export TELVIRA_HKCU=$work/hkcu GSETTINGS_BACKEND=memory
cd "$work" || exit 1
if command -v openbox >/dev/null; then
  StartOpenbox "$work/openbox.log" || exit 1
else
  echo "openbox is not installed: without a window manager"
fi

# Three slow phones of the lab; the file chooser starts at this file, so Enter opens it.
{
  echo "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29"
  echo "Update result,Update time,MAC address,IP address,Phone#,Digest Authentication ID,Digest Authentication Password,Subnet mask,Default gateway,Primary DNS server IP,Secondary DNS server IP,Use SIP server,SIP server IP address,SIP domain name,DTMF Relay,SIP Dest Port#,SIP Listen Port#,RTP Port#,RTP TOS,Ring Tone,Codec,Handset volume,Speaker volume,VAD,AEC,NTP server address,Time zone,Use FDB,Update firmware"
  for host in 11 12 13; do
    echo "-,-,00:1f:c6:3a:30:$host,192.168.1.$host,40$host,ext40$host,pw40$host,255.255.255.0,192.168.1.1,192.168.1.1,NULL,ENABLE,192.168.1.5,voip.office.lan,RFC2833,5060,5060,10000,184,Tone1,G.711U,20,8,DISABLE,ENABLE,192.168.1.1,61,NO,NO"
  done
} >fleet.csv
mkdir -p -m 700 "$TELVIRA_HKCU/Brenmark/Telvira/ConfigFile"
printf '%s' "$work/fleet.csv" >"$TELVIRA_HKCU/Brenmark/Telvira/ConfigFile/SrcName"

"$telvira" >"$work/telvira.log" 2>&1 &
pid=$!

fail() {
  echo "FAIL: $*" >&2
  [ -n "${TELVIRA_GUI_SHOTS:-}" ] && import -window root "$TELVIRA_GUI_SHOTS/real-window-busy-box-fail.png"
  cat "$work/telvira.log" >&2
  exit 1
}
# Waits up to 40 s for a condition that a command tests.
until_true() { for _ in $(seq 400); do "$@" && return 0; sleep 0.1; done; return 1; }
shown() { xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
gone() { ! shown "$1"; }
boxes() { xdotool search --onlyvisible --name '^Telvira$' 2>/dev/null; }
one_box() { [ "$(boxes | wc -l)" -eq 1 ]; }
no_box() { [ -z "$(boxes)" ]; }
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
table() { ls Update*.csv 2>/dev/null | head -1; }
table_written() { [ -n "$(table)" ]; }

until_true shown '^Telvira Version' || fail "the main window did not show"
window=$(xdotool search --onlyvisible --name '^Telvira Version' | head -1)

xdotool windowfocus --sync "$window" key alt+f o
until_true shown '^Open$' || fail "File > Open showed no chooser"
xdotool key Return
until_true gone '^Open$' || fail "the chooser did not take the file"

# Tools > Update Setting; gray until the load's checks have ended, so asked until it shows.
opened=0
for _ in $(seq 20); do
  xdotool windowfocus --sync "$window" key alt+t s
  for _ in $(seq 10); do shown '^Update Setting Option$' && opened=1 && break; sleep 0.1; done
  [ $opened -eq 1 ] && break
  xdotool key Escape
done
[ $opened -eq 1 ] || fail "Tools > Update Setting showed no dialog"
xdotool key space alt+o
until_true gone '^Update Setting Option$' || fail "the dialog did not end with OK"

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

xdotool windowfocus --sync "$window" key Escape
until_true bash -c "! kill -0 $pid 2>/dev/null" || fail "Esc did not end Telvira"
wait "$pid"
status=$?
pid=""
[ "$status" -eq 0 ] || fail "Telvira ended with status $status"
if GtkComplaints "$work/telvira.log" >&2; then fail "GTK complained"; fi
echo "real window busy box: ok"

#!/usr/bin/env bash
# The real Telvira window as an administrator uses its table (xdotool, inside lab/with-lab under
# tests/gui/run-under-xvfb): the title names the file; a second click on the IP address header
# sorts by value from the highest; the filter narrows the table to one phone; "update selected
# setting" then takes what the view shows; with "Stop at each phone's error box" off a run goes
# on past a phone that never answers, which ends in the problems list instead of a box.
#   tests/gui/real_window_view_test.sh TELVIRA
set -uo pipefail
. "$(dirname "$0")/real_window.sh"
RealWindowSetUp view 40 lab

# Four lab phones out of address order, and a line the load refuses. 192.168.1.99 never answers.
row() {
  echo "-,-,00:1f:c6:3a:50:$1,192.168.1.$2,500$1,ext500$1,pw500$1,255.255.255.0,192.168.1.1,192.168.1.1,NULL,ENABLE,192.168.1.5,voip.office.lan,RFC2833,5060,5060,10000,184,Tone1,G.711U,20,8,DISABLE,ENABLE,192.168.1.1,61,NO,NO"
}
{
  FleetHeadings
  row 1 99
  row 2 101
  echo "-,-,00:1f:c6:3a:50:09"
  row 3 98
  row 4 100
} >fleet.csv
ChooserStartsAtFleet
StartTelvira

# The addresses in the results table, in its order.
table_addresses() { tail -n +3 "$(table)" | cut -d, -f4 | tr '\n' ' '; }

WaitForMainWindow
xdotool windowmove --sync "$window" 0 0
OpenFleet
# The refused line's box, then the title names the file.
until_true shown '^Telvira$' || fail "no box for the refused line"
KeysTo '^Telvira$' Return || fail "the refused line's box did not take the keyboard"
until_true shown '^fleet\.csv - Telvira Version2\.2$' || fail "the title does not name the file"

# Runs "update selected setting" from the context menu (the keyboard's menu key) with Update
# PhoneConfig ticked, waits for its results table and its summary box, and dismisses the box.
# $1: "stop-off" also clears "Stop at each phone's error box".
run_selected() {
  rm -f Update*.csv
  local opened=0
  for _ in $(seq 20); do
    xdotool windowfocus --sync "$window" key shift+F10
    sleep 0.3
    # update all setting, all firmware, failure setting, failure firmware, selected setting
    xdotool key Down Down Down Down Down Return
    for _ in $(seq 10); do shown '^Update Setting Option$' && opened=1 && break; sleep 0.1; done
    [ $opened -eq 1 ] && break
    xdotool key Escape
  done
  [ $opened -eq 1 ] || fail "update selected setting showed no dialog"
  KeysTo '^Update Setting Option$' space || fail "the dialog did not take the keyboard"
  [ "${1:-}" = stop-off ] && xdotool key alt+t
  xdotool key alt+o
  until_true gone '^Update Setting Option$' || fail "the dialog did not end with OK"
  until_true table_written || fail "the run wrote no results table"
  until_true shown '^Telvira$' || fail "no summary box"
  [ "$(boxes | wc -l)" -eq 1 ] || fail "$(boxes | wc -l) boxes at the end of the run"
  KeysTo '^Telvira$' Return || fail "the summary box did not take the keyboard"
  until_true gone '^Telvira$' || fail "the summary box stayed"
}

# The column titles' line: the filter bar, then the header. The IP address column is the fourth;
# with this font its title sits at x 640 (see docs/screenshots/main-window.png).
header_y=99
first_row_y=122
xdotool mousemove --sync 640 $header_y click 1
sleep 0.3
xdotool mousemove --sync 640 $header_y click 1
sleep 0.3
# The first row in view is now the highest address by value (192.168.1.101, not .99 as text
# would have it); a click selects it.
xdotool mousemove --sync 640 $first_row_y click 1
run_selected
[ "$(table_addresses)" = "192.168.1.101 " ] || fail "the sorted view's first row ran: $(table_addresses)"

# Ctrl+F, then the text: one phone is left in view; the click selects it.
xdotool windowfocus --sync "$window" key ctrl+f
xdotool type --delay 50 "1.98"
sleep 1
xdotool mousemove --sync 640 $first_row_y click 1
run_selected
[ "$(table_addresses)" = "192.168.1.98 " ] || fail "the filtered view ran: $(table_addresses)"

# Esc in the filter empties it; every row is back and selected with Ctrl+A... by a click on
# each: the run takes them in file order whatever the view's order.
xdotool windowfocus --sync "$window" key ctrl+f Escape
sleep 1
xdotool mousemove --sync 640 $first_row_y click 1
for offset in 23 46 69; do xdotool mousemove --sync 640 $((first_row_y + offset)) keydown ctrl click 1 keyup ctrl; done
run_selected stop-off
[ "$(table_addresses)" = "192.168.1.99 192.168.1.101 192.168.1.98 192.168.1.100 " ] ||
  fail "the work list is not in file order: $(table_addresses)"
grep -q '^Fail: Config,.*,192\.168\.1\.99,' "$(table)" || fail "the silent phone did not fail: $(cat "$(table)")"
[ "$(grep -c '^Success: Config,' "$(table)")" -eq 3 ] || fail "the run stopped at the silent phone: $(cat "$(table)")"
[ "$(cat "$TELVIRA_HKCU/Brenmark/Telvira/UpdateSetting/StopAtPhoneBox")" = 0 ] ||
  fail "the choice was not remembered"
[ -n "${TELVIRA_GUI_SHOTS:-}" ] && import -window root "$TELVIRA_GUI_SHOTS/real-window-view.png"

EndWithEsc
echo "real window view: ok"

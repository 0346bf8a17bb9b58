#!/usr/bin/env bash
# The real Telvira window told to end by a signal (inside lab/with-lab under
# tests/gui/run-under-xvfb): SIGTERM during a setting run over slow lab phones, with the
# "update processing, pls wait..." box open, stops the run as Stop Run does: the phone in
# flight finishes, the rest are "Not updated: run stopped" in the results table, the update
# report is in the log, and the program ends with status 0 and no box left waiting. SIGHUP with
# no run and the About box open ends it as closing it would.
#   tests/gui/real_window_signal_test.sh TELVIRA
set -uo pipefail
. "$(dirname "$0")/real_window.sh"
RealWindowSetUp signal 20 lab

LabFleet 11 12 13 14 15 16
ChooserStartsAtFleet
StartTelvira

EndedWithZero() {
  until_true ended || fail "$1: Telvira did not end"
  wait "$pid"
  local status=$?
  pid=""
  [ "$status" -eq 0 ] || fail "$1: Telvira ended with status $status"
}

WaitForMainWindow
OpenFleet
UpdateSettingWithOk
# The first phone answers slowly: the run is in the middle of it. Esc opens the busy box.
xdotool windowfocus --sync "$window" key Escape
until_true bash -c "[ -n \"\$(xdotool search --onlyvisible --name '^Telvira\$' 2>/dev/null)\" ]" ||
  fail "Esc during the run showed no box"
table_written && fail "the run ended before the signal; slower phones are needed"
kill -TERM "$pid"
EndedWithZero SIGTERM
table_written || fail "the run ended by SIGTERM wrote no results table"
stopped=$(grep -c '^Not updated: run stopped,' "$(table)")
[ "$stopped" -ge 4 ] || fail "only $stopped phones read \"Not updated: run stopped\": $(cat "$(table)")"
grep -q '^Success: Config,' "$(table)" || fail "the phone in flight did not finish: $(cat "$(table)")"
log=$(ls Log*.txt | head -1)
grep -q 'Update Report' "$log" || fail "the update log has no report: $(cat "$log")"
grep -q '6 phones on CSVFile together' "$log" || fail "the log's summary is missing: $(cat "$log")"

# No run: SIGHUP while the About box waits ends Telvira as its close box would.
rm -f Update*.csv
StartTelvira
WaitForMainWindow
xdotool windowfocus --sync "$window" key alt+h a
until_true bash -c "[ \"\$(xdotool search --onlyvisible --name 'About' 2>/dev/null | wc -l)\" -ge 1 ]" ||
  fail "Help > About showed no window"
kill -HUP "$pid"
EndedWithZero SIGHUP
echo "real window signals: ok ($stopped phones not updated)"

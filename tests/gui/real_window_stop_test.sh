#!/usr/bin/env bash
# The real Telvira window stopping a setting run as a user does (xdotool, inside lab/with-lab
# under tests/gui/run-under-xvfb): File > Open of a fleet of slow lab phones, Tools > Update
# Setting with the phone's own settings, then Ctrl+. while the first phone is being updated.
# The phones after it are "Not updated: run stopped" in the results table.
#   tests/gui/real_window_stop_test.sh TELVIRA
set -uo pipefail
. "$(dirname "$0")/real_window.sh"
RealWindowSetUp stop 20 lab

# Six phones of the lab; the file chooser starts at this file, so Enter opens it.
LabFleet 11 12 13 14 15 16
ChooserStartsAtFleet
StartTelvira

WaitForMainWindow
OpenFleet
UpdateSettingWithOk

# The first phone answers slowly: the run is in the middle of it now.
xdotool windowfocus --sync "$window" key ctrl+period
until_true table_written || fail "the stopped run wrote no results table"
stopped=$(grep -c '^Not updated: run stopped,' "$(table)")
[ "$stopped" -ge 4 ] || fail "only $stopped phones read \"Not updated: run stopped\": $(cat "$(table)")"
grep -q '^Success: Config,' "$(table)" || fail "the phone in flight did not finish: $(cat "$(table)")"

# The summary box, then Esc ends the program.
until_true shown '^Telvira$' || fail "no summary box"
KeysTo '^Telvira$' Return || fail "the summary box did not take the keyboard"
until_true gone '^Telvira$' || fail "the summary box stayed"
EndWithEsc
echo "real window stop key: ok ($stopped phones not updated)"

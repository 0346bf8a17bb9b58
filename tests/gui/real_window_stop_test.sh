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
{
  FleetHeadings
  for host in 11 12 13 14 15 16; do
    echo "-,-,00:1f:c6:3a:30:$host,192.168.1.$host,40$host,ext40$host,pw40$host,255.255.255.0,192.168.1.1,192.168.1.1,NULL,ENABLE,192.168.1.5,voip.office.lan,RFC2833,5060,5060,10000,184,Tone1,G.711U,20,8,DISABLE,ENABLE,192.168.1.1,61,NO,NO"
  done
} >fleet.csv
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
xdotool key Return
until_true gone '^Telvira$' || fail "the summary box stayed"
EndWithEsc
echo "real window stop key: ok ($stopped phones not updated)"

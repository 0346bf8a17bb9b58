#!/usr/bin/env bash
# The real Telvira window stopping a setting run as a user does (xdotool, inside lab/with-lab
# under tests/gui/run-under-xvfb): File > Open of a fleet of slow lab phones, Tools > Update
# Setting with the phone's own settings, then Ctrl+. while the first phone is being updated.
# The phones after it are "Not updated: run stopped" in the results table.
#   tests/gui/real_window_stop_test.sh TELVIRA
set -uo pipefail
telvira=$1
command -v xdotool >/dev/null || { echo "xdotool is not installed, skipped" >&2; exit 77; }
[ -n "${TELVIRA_LAB_STATE:-}" ] || { echo "not inside the lab, skipped" >&2; exit 77; }

work=$(mktemp -d "${TMPDIR:-/tmp}/telv-stop-XXXXXX") || exit 1
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
export TELVIRA_HKCU=$work/hkcu GSETTINGS_BACKEND=memory
cd "$work" || exit 1

# Six phones of the lab; the file chooser starts at this file, so Enter opens it.
{
  echo "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29"
  echo "Update result,Update time,MAC address,IP address,Phone#,Digest Authentication ID,Digest Authentication Password,Subnet mask,Default gateway,Primary DNS server IP,Secondary DNS server IP,Use SIP server,SIP server IP address,SIP domain name,DTMF Relay,SIP Dest Port#,SIP Listen Port#,RTP Port#,RTP TOS,Ring Tone,Codec,Handset volume,Speaker volume,VAD,AEC,NTP server address,Time zone,Use FDB,Update firmware"
  for host in 11 12 13 14 15 16; do
    echo "-,-,00:1f:c6:3a:30:$host,192.168.1.$host,40$host,ext40$host,pw40$host,255.255.255.0,192.168.1.1,192.168.1.1,NULL,ENABLE,192.168.1.5,voip.office.lan,RFC2833,5060,5060,10000,184,Tone1,G.711U,20,8,DISABLE,ENABLE,192.168.1.1,61,NO,NO"
  done
} >fleet.csv
mkdir -p -m 700 "$TELVIRA_HKCU/Brenmark/Telvira/ConfigFile"
printf '%s' "$work/fleet.csv" >"$TELVIRA_HKCU/Brenmark/Telvira/ConfigFile/SrcName"

"$telvira" >"$work/telvira.log" 2>&1 &
pid=$!

fail() { echo "FAIL: $*" >&2; cat "$work/telvira.log" >&2; exit 1; }
# Waits up to 20 s for a condition that a command tests.
until_true() { for _ in $(seq 200); do "$@" && return 0; sleep 0.1; done; return 1; }
shown() { xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
gone() { ! shown "$1"; }
table() { ls Update*.csv 2>/dev/null | head -1; }
table_written() { [ -n "$(table)" ]; }

until_true shown '^Telvira Version' || fail "the main window did not show"
window=$(xdotool search --onlyvisible --name '^Telvira Version' | head -1)

xdotool windowfocus --sync "$window" key alt+f o
until_true shown '^Open$' || fail "File > Open showed no chooser"
xdotool key Return
until_true gone '^Open$' || fail "the chooser did not take the file"

# Tools > Update Setting; the dialog's focus starts on "Update PhoneConfig".
# The command is gray until the load's checks have ended: asked again until the dialog shows.
opened=0
for _ in $(seq 20); do
  xdotool windowfocus --sync "$window" key alt+t s
  for _ in $(seq 10); do shown '^Update Setting Option$' && opened=1 && break; sleep 0.1; done
  [ $opened -eq 1 ] && break
  # An open Tools menu whose entry was gray: closed before the next try.
  xdotool key Escape
done
[ $opened -eq 1 ] || fail "Tools > Update Setting showed no dialog"
xdotool key space alt+o
until_true gone '^Update Setting Option$' || fail "the dialog did not end with OK"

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
xdotool windowfocus --sync "$window" key Escape
until_true bash -c "! kill -0 $pid 2>/dev/null" || fail "Esc did not end Telvira"
wait "$pid"
status=$?
pid=""
[ "$status" -eq 0 ] || fail "Telvira ended with status $status"
echo "real window stop key: ok ($stopped phones not updated)"

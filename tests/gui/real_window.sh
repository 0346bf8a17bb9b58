# Sourced by the real-window tests: a work folder of the test's own that holds Telvira's
# settings and output, Telvira started in it, and the waits and steps the tests drive it with.
#   . "$(dirname "$0")/real_window.sh"
#   RealWindowSetUp NAME SECONDS [lab]   # SECONDS: how long each wait lasts; lab: skip outside it
#   StartTelvira                         # after the fleet file is written
. "$(dirname "${BASH_SOURCE[0]}")/openbox.sh"

telvira=$1
work=""
pid=""
window=""
telvira_err=""
shot_name=""
wait_tenths=100

RealWindowSetUp() {
  shot_name=real-window-$1
  wait_tenths=$(($2 * 10))
  command -v xdotool >/dev/null || { echo "xdotool is not installed, skipped" >&2; exit 77; }
  if [ "${3:-}" = lab ] && [ -z "${TELVIRA_LAB_STATE:-}" ]; then
    echo "not inside the lab, skipped" >&2
    exit 77
  fi
  work=$(mktemp -d "${TMPDIR:-/tmp}/telv-$1-XXXXXX") || exit 1
  trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; StopOpenbox; rm -rf "$work"' EXIT
  export TELVIRA_HKCU=$work/hkcu GSETTINGS_BACKEND=memory
  cd "$work" || exit 1
}

# The two heading lines of a fleet file.
FleetHeadings() {
  echo "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29"
  echo "Update result,Update time,MAC address,IP address,Phone#,Digest Authentication ID,Digest Authentication Password,Subnet mask,Default gateway,Primary DNS server IP,Secondary DNS server IP,Use SIP server,SIP server IP address,SIP domain name,DTMF Relay,SIP Dest Port#,SIP Listen Port#,RTP Port#,RTP TOS,Ring Tone,Codec,Handset volume,Speaker volume,VAD,AEC,NTP server address,Time zone,Use FDB,Update firmware"
}

# fleet.csv with a phone for each lab host number given (192.168.1.HOST), all alike but for
# their address, number and account.
LabFleet() {
  local host
  {
    FleetHeadings
    for host in "$@"; do
      echo "-,-,00:1f:c6:3a:30:$host,192.168.1.$host,40$host,ext40$host,pw40$host,255.255.255.0,192.168.1.1,192.168.1.1,NULL,ENABLE,192.168.1.5,voip.office.lan,RFC2833,5060,5060,10000,184,Tone1,G.711U,20,8,DISABLE,ENABLE,192.168.1.1,61,NO,NO"
    done
  } >fleet.csv
}

# The message boxes Telvira shows (their title is the program's name), one window id a line.
boxes() { xdotool search --onlyvisible --name '^Telvira$' 2>/dev/null; }

# The file chooser starts at $work/fleet.csv, so Enter in it opens that file.
ChooserStartsAtFleet() {
  mkdir -p -m 700 "$TELVIRA_HKCU/Brenmark/Telvira/ConfigFile"
  printf '%s' "$work/fleet.csv" >"$TELVIRA_HKCU/Brenmark/Telvira/ConfigFile/SrcName"
}

# Telvira in the background, its output in telvira.log; "stderr-apart": stdout to telvira.out
# and stderr alone to telvira.err.
StartTelvira() {
  if [ "${1:-}" = stderr-apart ]; then
    telvira_err=$work/telvira.err
    "$telvira" >"$work/telvira.out" 2>"$telvira_err" &
  else
    telvira_err=$work/telvira.log
    "$telvira" >"$telvira_err" 2>&1 &
  fi
  pid=$!
}

fail() {
  echo "FAIL: $*" >&2
  [ -n "${TELVIRA_GUI_SHOTS:-}" ] && import -window root "$TELVIRA_GUI_SHOTS/$shot_name-fail.png"
  cat "$telvira_err" >&2
  exit 1
}
# Waits for a condition that a command tests, up to the test's SECONDS.
until_true() { for _ in $(seq "$wait_tenths"); do "$@" && return 0; sleep 0.1; done; return 1; }
shown() { xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
gone() { ! shown "$1"; }
ended() { ! kill -0 "$pid" 2>/dev/null; }
main_window_shown() {
  window=$(xdotool search --onlyvisible --name '^Telvira Version' | head -1)
  [ -n "$window" ]
}
table() { ls Update*.csv 2>/dev/null | head -1; }
table_written() { [ -n "$(table)" ]; }

WaitForMainWindow() { until_true main_window_shown || fail "the main window did not show"; }

# Sends keys to the shown window of that title once it has the keyboard: a new window is mapped
# before it has the focus, and keys sent in between go to the window under it.
KeysTo() { # TITLE KEY...
  local title=$1 id
  shift
  id=$(xdotool search --onlyvisible --name "$title" 2>/dev/null | head -1)
  [ -n "$id" ] || return 1
  timeout "$((wait_tenths / 10))" xdotool windowfocus --sync "$id" key "$@"
}

# File > Open, and Enter in the chooser.
OpenFleet() {
  xdotool windowfocus --sync "$window" key alt+f o
  until_true shown '^Open$' || fail "File > Open showed no chooser"
  KeysTo '^Open$' Return || fail "the chooser did not take the keyboard"
  until_true gone '^Open$' || fail "the chooser did not take the file"
}

# Tools > Update Setting, then OK with "Update PhoneConfig" (where the dialog's focus starts)
# ticked. The command is gray until the load's checks have ended: asked again until the dialog
# shows.
UpdateSettingWithOk() {
  local opened=0
  for _ in $(seq 20); do
    xdotool windowfocus --sync "$window" key alt+t s
    for _ in $(seq 10); do shown '^Update Setting Option$' && opened=1 && break; sleep 0.1; done
    [ $opened -eq 1 ] && break
    # An open Tools menu whose entry was gray: closed before the next try.
    xdotool key Escape
  done
  [ $opened -eq 1 ] || fail "Tools > Update Setting showed no dialog"
  KeysTo '^Update Setting Option$' space alt+o || fail "the dialog did not take the keyboard"
  until_true gone '^Update Setting Option$' || fail "the dialog did not end with OK"
}

# Esc in the main window ends Telvira, with status 0. $1: what to say when it does not end.
EndWithEsc() {
  xdotool windowfocus --sync "$window" key Escape
  until_true ended || fail "${1:-Esc did not end Telvira}"
  wait "$pid"
  local status=$?
  pid=""
  [ "$status" -eq 0 ] || fail "Telvira ended with status $status"
}

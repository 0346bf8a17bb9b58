# Sourced by the real-window tests that want a window manager: StartOpenbox runs openbox on
# $DISPLAY and returns once it manages the screen; the server's end ends it too.
#   . tests/gui/openbox.sh; StartOpenbox || exit 1
openbox_pid=""
StartOpenbox() {
  openbox --sm-disable >"${1:-/dev/null}" 2>&1 &
  openbox_pid=$!
  # A window manager names itself on the root window once it has taken the screen.
  for _ in $(seq 200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    kill -0 "$openbox_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "openbox did not start" >&2
  return 1
}
StopOpenbox() {
  [ -n "$openbox_pid" ] && kill "$openbox_pid" 2>/dev/null
  openbox_pid=""
}
# Prints the GTK complaints in a program's output; fails when there is none.
GtkComplaints() { grep -E 'Gtk-(CRITICAL|WARNING)' "$1"; }

#!/usr/bin/env bash
# with-lab leaves nothing behind (namespaces, hosts files, phonesim, the command, the state
# folder) when the command fails, when with-lab is interrupted, and when the lab cannot start.
#   teardown_test.sh WITH_LAB PHONESIM
set -uo pipefail
with_lab=$1
phonesim=$2
if [ "$(id -u)" -ne 0 ] || ! ip netns list >/dev/null 2>&1; then
  echo "lab: skipped (needs root and ip netns)"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Job control: a background with-lab then gets SIGINT like a foreground one would.
set -m

# Everything a with-lab run (pid $1) could leave behind; the command wrote its state folder to
# $2/state and its own pid to $2/pid.
expect_nothing_left() {
  local pid=$1 dir=$2 what=$3 ns
  ns=$(ip netns list | awk '{print $1}' | grep -E "^telv-[tp]-$pid-")
  [ -z "$ns" ] || fail "$what: namespaces left: $ns"
  ls -d /etc/netns/telv-[tp]-"$pid"-* >/dev/null 2>&1 && fail "$what: /etc/netns entries left"
  if [ -s "$dir/state" ]; then
    local state
    state=$(cat "$dir/state")
    [ ! -e "$state" ] || fail "$what: state folder $state left"
    pgrep -f -- "--state $state " >/dev/null && fail "$what: phonesim still runs"
  fi
  if [ -s "$dir/pid" ] && [ -d "/proc/$(cat "$dir/pid")" ]; then
    fail "$what: the command still runs"
  fi
}

# The command records where it is, then does what the case asks: sets the array cmd.
command_that() {
  cmd=(sh -c "echo \"\$TELVIRA_LAB_STATE\" >$1/state; echo \$\$ >$1/pid; $2")
}

# 1. A failing command: its status passes through.
mkdir "$work/fails"
command_that "$work/fails" "exit 7"
"$with_lab" --phonesim "$phonesim" --phones 192.168.1.101-192.168.1.103 -- "${cmd[@]}" &
pid=$!
wait "$pid"
status=$?
[ "$status" -eq 7 ] || fail "failing command: status $status, wanted 7"
[ -s "$work/fails/state" ] || fail "failing command: did not run"
expect_nothing_left "$pid" "$work/fails" "failing command"

# 2. SIGINT while the command runs.
mkdir "$work/int"
command_that "$work/int" "exec sleep 60"
"$with_lab" --phonesim "$phonesim" --phones 192.168.1.101-192.168.1.103 -- "${cmd[@]}" &
pid=$!
for _ in $(seq 100); do
  [ -s "$work/int/pid" ] && break
  sleep 0.1
done
[ -s "$work/int/pid" ] || fail "interrupt: the command never started"
kill -INT "$pid"
wait "$pid"
status=$?
[ "$status" -eq 130 ] || fail "interrupt: status $status, wanted 130"
expect_nothing_left "$pid" "$work/int" "interrupt"

# 3. A lab whose phonesim cannot start: the command never runs, nothing is left.
mkdir "$work/nosim"
"$with_lab" --phonesim /nonexistent/phonesim -- touch "$work/nosim/ran" 2>/dev/null &
pid=$!
wait "$pid"
status=$?
[ "$status" -ne 0 ] && [ "$status" -ne 77 ] || fail "no phonesim: status $status"
[ ! -e "$work/nosim/ran" ] || fail "no phonesim: the command ran"
expect_nothing_left "$pid" "$work/nosim" "no phonesim"

[ "$failures" -eq 0 ] && echo "lab teardown: ok"
[ "$failures" -eq 0 ]

# The network lab: a tool namespace and a phones namespace joined by a veth pair, with
# phonesim serving the phones. Sourced by lab/with-lab, lab/up and lab/down.
#
#   tool namespace   telv-t-<id>   telv0 192.168.1.10/24
#   phones namespace telv-p-<id>   telv0 192.168.1.101/24 and up (one address per phone)
#
# Both ends carry a route for 224.0.0.0/4 so that multicast discovery can cross. Each
# namespace gets /etc/netns/<ns>/hosts, which `ip netns exec` mounts over /etc/hosts, so the
# host name resolves to the tool's lab address. Every function is safe to call twice and on a
# lab that was only half built.

LAB_TOOL_ADDR=192.168.1.10
LAB_PREFIX=24
LAB_SUBNET=192.168.1.0/24
LAB_DEFAULT_PHONES=192.168.1.101-192.168.1.120
LAB_IF=telv0
LAB_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

lab_say() { echo "lab: $*" >&2; }

# Exits 77 (the skip status of the test runner) where namespaces cannot be made.
lab_require_root() {
  if [ "$(id -u)" -ne 0 ] || ! command -v ip >/dev/null 2>&1 || ! ip netns list >/dev/null 2>&1
  then
    echo "lab: skipped (needs root and ip netns)"
    exit 77
  fi
}

# The namespace names of lab <id>.
lab_names() {
  LAB_ID=$1
  LAB_TOOL_NS=telv-t-$1
  LAB_PHONES_NS=telv-p-$1
}

# A unique id for one with-lab run: its pid and a random tag, so parallel runs never collide
# and a later run can tell a dead run's leftovers by the pid.
lab_run_id() { printf '%s-%04x' "$$" $((RANDOM % 65536)); }

lab_quad_to_int() {
  local IFS=. a b c d
  read -r a b c d <<<"$1"
  for n in "$a" "$b" "$c" "$d"; do
    [[ $n =~ ^[0-9]{1,3}$ ]] && [ "$n" -le 255 ] || return 1
  done
  echo $(((a << 24) | (b << 16) | (c << 8) | d))
}

lab_int_to_quad() {
  echo "$((($1 >> 24) & 255)).$((($1 >> 16) & 255)).$((($1 >> 8) & 255)).$(($1 & 255))"
}

# Prints every address of a phone address list (A, A-B, comma lists), one a line; fails on a bad addrs.
lab_expand_phones() {
  local addrs item first last a
  IFS=, read -r -a addrs <<<"$1"
  [ ${#addrs[@]} -gt 0 ] || return 1
  for item in "${addrs[@]}"; do
    first=$(lab_quad_to_int "${item%%-*}") || return 1
    last=$(lab_quad_to_int "${item#*-}") || return 1
    [ "$first" -le "$last" ] && [ $((last - first)) -lt 65536 ] || return 1
    for ((a = first; a <= last; a++)); do lab_int_to_quad "$a"; done
  done
}

lab_in_subnet() {
  local n
  n=$(lab_quad_to_int "$1") || return 1
  [ $((n >> 8)) -eq $(($(lab_quad_to_int 192.168.1.0) >> 8)) ]
}

lab_hosts_file() {
  printf '127.0.0.1\tlocalhost\n::1\tlocalhost ip6-localhost ip6-loopback\n%s\t%s\n' \
    "$LAB_TOOL_ADDR" "$(hostname)"
}

# Finds phonesim when no --phonesim was given: $TELVIRA_PHONESIM, else the newest build, else
# the installed one.
lab_find_phonesim() {
  if [ -n "${TELVIRA_PHONESIM:-}" ]; then
    echo "$TELVIRA_PHONESIM"
    return
  fi
  local newest="" f
  for f in "$LAB_ROOT"/build*/bin/phonesim; do
    [ -x "$f" ] || continue
    if [ -z "$newest" ] || [ "$f" -nt "$newest" ]; then newest=$f; fi
  done
  if [ -n "$newest" ]; then
    echo "$newest"
    return
  fi
  # Installed: the lab is lib/telvira/lab and phonesim is in bin of the same prefix.
  [ -x "$LAB_ROOT/../../bin/phonesim" ] && (cd "$LAB_ROOT/../../bin" && echo "$PWD/phonesim")
}

# Removes the leftovers of with-lab runs whose process is gone (a run killed with SIGKILL
# cannot tear down its own lab).
lab_remove_stale() {
  local ns pid
  for ns in $(ip netns list 2>/dev/null | awk '{print $1}'); do
    [[ $ns =~ ^telv-[tp]-([0-9]+)-[0-9a-f]{4}$ ]] || continue
    pid=${BASH_REMATCH[1]}
    [ -d "/proc/$pid" ] && continue
    lab_delete_ns "$ns"
  done
  local dir
  for dir in "${TMPDIR:-/tmp}"/telv-lab-state-*; do
    [[ $dir =~ /telv-lab-state-([0-9]+)-[0-9a-f]{4}-[A-Za-z0-9]+$ ]] || continue
    [ -d "/proc/${BASH_REMATCH[1]}" ] || rm -rf "$dir"
  done
}

lab_delete_ns() {
  local ns=$1 pid
  if ip netns list 2>/dev/null | awk '{print $1}' | grep -qx -- "$ns"; then
    # Whatever still runs inside was started by this lab; it would keep the namespace alive.
    for pid in $(ip netns pids "$ns" 2>/dev/null); do kill -TERM "$pid" 2>/dev/null; done
    for _ in 1 2 3 4 5 6 7 8 9 10; do
      [ -z "$(ip netns pids "$ns" 2>/dev/null)" ] && break
      sleep 0.1
    done
    for pid in $(ip netns pids "$ns" 2>/dev/null); do kill -KILL "$pid" 2>/dev/null; done
    ip netns delete "$ns" 2>/dev/null
  fi
  rm -rf "/etc/netns/$ns"
}

# lab_create ID PHONES: both namespaces, the veth pair, addresses, routes, hosts files.
# Returns 77 when no namespace can be made at all.
lab_create() {
  lab_names "$1"
  local phones=$2 addr batch=""
  local addresses
  addresses=$(lab_expand_phones "$phones") || {
    lab_say "bad phone address list \"$phones\""
    return 1
  }
  for addr in $addresses; do
    if [ "$addr" = "$LAB_TOOL_ADDR" ]; then
      lab_say "$LAB_TOOL_ADDR is the tool's address, not a phone's"
      return 1
    fi
  done

  # Root without the right to make namespaces (a plain container) counts as no lab here.
  if ! ip netns add "$LAB_TOOL_NS" 2>/dev/null; then
    echo "lab: skipped (needs root and ip netns)"
    return 77
  fi
  ip netns add "$LAB_PHONES_NS" || return 1
  # Both ends are made inside their namespaces, so the same name never meets another run's.
  ip link add "$LAB_IF" netns "$LAB_TOOL_NS" type veth peer name "$LAB_IF" netns "$LAB_PHONES_NS" ||
    return 1

  ip -n "$LAB_TOOL_NS" -batch - <<EOF || return 1
link set lo up
addr add $LAB_TOOL_ADDR/$LAB_PREFIX dev $LAB_IF
link set $LAB_IF up
route add 224.0.0.0/4 dev $LAB_IF
EOF

  local inSubnet=0 routes=""
  for addr in $addresses; do
    if lab_in_subnet "$addr"; then
      batch+="addr add $addr/$LAB_PREFIX dev $LAB_IF"$'\n'
      inSubnet=1
    else
      # A phone outside the lab subnet is reached on-link from the tool.
      batch+="addr add $addr/32 dev $LAB_IF"$'\n'
      routes+="route add $addr/32 dev $LAB_IF"$'\n'
    fi
  done
  # With no phone inside the lab subnet, the phones reach the tool by a route of their own,
  # which needs the link up first.
  local subnetRoute=""
  [ $inSubnet -eq 1 ] || subnetRoute="route add $LAB_SUBNET dev $LAB_IF"$'\n'
  ip -n "$LAB_PHONES_NS" -batch - <<EOF || return 1
link set lo up
${batch}link set $LAB_IF up
${subnetRoute}route add 224.0.0.0/4 dev $LAB_IF
EOF
  if [ -n "$routes" ]; then
    ip -n "$LAB_TOOL_NS" -batch - <<<"$routes" || return 1
  fi

  local ns
  for ns in "$LAB_TOOL_NS" "$LAB_PHONES_NS"; do
    mkdir -p "/etc/netns/$ns" && lab_hosts_file >"/etc/netns/$ns/hosts" || return 1
  done
}

# lab_start_phonesim PHONESIM STATE PHONES [phonesim options...]: starts phonesim in the
# phones namespace and waits until every listener is up. Sets LAB_PHONESIM_PID. With
# LAB_DETACH=1 phonesim gets a session of its own, so it outlives the terminal of lab/up.
lab_start_phonesim() {
  local exe=$1 state=$2 phones=$3
  shift 3
  if [ -z "$exe" ] || [ ! -x "$exe" ]; then
    lab_say "phonesim not found (build it, or give --phonesim PATH)"
    return 1
  fi
  mkdir -p "$state" || return 1
  rm -f "$state/ready"
  local detach=()
  [ "${LAB_DETACH:-0}" = 1 ] && detach=(setsid)
  # `ip netns exec` and setsid (never a group leader here) exec the program, so $! is
  # phonesim itself.
  "${detach[@]}" ip netns exec "$LAB_PHONES_NS" "$exe" --state "$state" --phones "$phones" \
    --ready-file "$state/ready" "$@" </dev/null >>"$state/phonesim.log" 2>&1 &
  LAB_PHONESIM_PID=$!
  local i
  for ((i = 0; i < 200; i++)); do
    [ -e "$state/ready" ] && return 0
    if ! kill -0 "$LAB_PHONESIM_PID" 2>/dev/null; then
      lab_say "phonesim did not start:"
      cat "$state/phonesim.log" >&2
      LAB_PHONESIM_PID=""
      return 1
    fi
    sleep 0.05
  done
  lab_say "phonesim did not get ready within 10 s"
  return 1
}

# Stops phonesim (SIGTERM, so it records open sessions; SIGKILL if it does not go).
lab_stop_phonesim() {
  local pid=$1
  [ -n "$pid" ] || return 0
  kill -TERM "$pid" 2>/dev/null || return 0
  local i
  for ((i = 0; i < 50; i++)); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  return 0
}

# Everything of lab ID, whatever state it is in.
lab_destroy() {
  lab_names "$1"
  lab_stop_phonesim "${2:-}"
  lab_delete_ns "$LAB_TOOL_NS"
  lab_delete_ns "$LAB_PHONES_NS"
}

# Parses the options shared by with-lab and up into LAB_PHONES, LAB_SIM_ARGS, LAB_PHONESIM,
# LAB_NAME and LAB_REST (what follows "--"). Unknown options are an error.
lab_parse_options() {
  LAB_PHONES=$LAB_DEFAULT_PHONES
  LAB_SIM_ARGS=()
  LAB_PHONESIM=""
  LAB_NAME=""
  LAB_REST=()
  while [ $# -gt 0 ]; do
    case $1 in
      --phones) LAB_PHONES=${2:?--phones needs a value}; shift 2 ;;
      --phones=*) LAB_PHONES=${1#*=}; shift ;;
      --fault) LAB_SIM_ARGS+=(--fault "${2:?--fault needs a value}"); shift 2 ;;
      --fault=*) LAB_SIM_ARGS+=(--fault "${1#*=}"); shift ;;
      --reboot-ms) LAB_SIM_ARGS+=(--reboot-ms "${2:?--reboot-ms needs a value}"); shift 2 ;;
      --reboot-ms=*) LAB_SIM_ARGS+=(--reboot-ms "${1#*=}"); shift ;;
      --phonesim) LAB_PHONESIM=${2:?--phonesim needs a value}; shift 2 ;;
      --phonesim=*) LAB_PHONESIM=${1#*=}; shift ;;
      --name) LAB_NAME=${2:?--name needs a value}; shift 2 ;;
      --name=*) LAB_NAME=${1#*=}; shift ;;
      --) shift; LAB_REST=("$@"); return 0 ;;
      *) lab_say "unknown option \"$1\""; return 2 ;;
    esac
  done
}

# The state folder of a lab that stays up, and the file that remembers it.
lab_named_state() { echo "${TMPDIR:-/tmp}/telv-lab-$1"; }

lab_valid_name() { [[ $1 =~ ^[A-Za-z][A-Za-z0-9_]{0,23}$ ]]; }

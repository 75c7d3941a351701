#!/usr/bin/env bash
# own-display.sh [--window-manager] [--time-limit seconds] [--] program [arguments...]
#
# Runs one test program on an X server of its own: a new Xvfb (with --window-manager, openbox on
# it too) and a runtime folder of its own, both gone when the program ends. No other test's windows,
# keyboard grab, focus, pointer or window stacking can reach the program, nor can other programs of
# the user find its windows through the window hand-over (its sockets live in the runtime folder).
#
# The server never resets: an X server that is not told -noreset starts over whenever its last
# client leaves and drops the connections that are still being set up, and a client whose setup
# is dropped dies of SIGPIPE on its next write.
#
# The program finds no session bus either: its address names a socket in the runtime folder that
# nobody serves. A bus of the user's desktop would be one more thing every test program shares,
# and without an address the toolkit would try to start one for each display.
#
# With --time-limit (the case's limit in CTest), a case still running at two thirds of its limit
# writes what its processes are doing into its output (their states and, when gdb is there, their
# threads' stacks): the case is killed at its limit, and this is what is left to read then.
#
# Listing a GoogleTest program's cases (--gtest_list_tests) needs no display: the program runs as
# it is.
set -u

manager=0
limit=0
while [ $# -gt 0 ]; do
  case "$1" in
    --window-manager) manager=1; shift ;;
    --time-limit)
      [ $# -ge 2 ] || break
      limit=$2
      shift 2
      ;;
    --) shift; break ;;
    *) break ;;
  esac
done
if [ $# -eq 0 ]; then
  echo "usage: $0 [--window-manager] [--time-limit seconds] [--] program [arguments...]" >&2
  exit 2
fi
for arg in "$@"; do
  [ "$arg" = --gtest_list_tests ] && exec "$@"
done

work=$(mktemp -d "${TMPDIR:-/tmp}/kax-display.XXXXXX") || exit 1
server_pid=0
manager_pid=0
watch_pid=0
cleanup() {
  if [ "$manager_pid" -gt 0 ]; then
    kill "$manager_pid" 2>/dev/null
    wait "$manager_pid" 2>/dev/null
  fi
  if [ "$server_pid" -gt 0 ]; then
    kill "$server_pid" 2>/dev/null
    wait "$server_pid" 2>/dev/null
  fi
  if [ "$watch_pid" -gt 0 ]; then
    kill "$watch_pid" 2>/dev/null
    wait "$watch_pid" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# What the case is doing, for the report of a case that runs long.
phase() { echo "$1" >"$work/phase"; }

# Every process under this script, one per line: pid and command name.
descendants() {
  ps -e -o pid=,ppid=,comm= | awk -v top="$$" '
    { parent[$1] = $2; name[$1] = $3 }
    END {
      for (p in parent) {
        q = parent[p]
        while (q != "" && q != top && q in parent) q = parent[q]
        if (q == top) print p, name[p]
      }
    }'
}

report() {
  local procs
  procs=$(descendants | awk '$2 !~ /^(ps|awk|cut|gdb|timeout|grep)$/')
  {
    echo "own-display.sh: the case still runs after ${1} s (its limit is ${limit} s): $(cat "$work/phase" 2>/dev/null)"
    while read -r pid name; do
      ps -o pid=,stat=,wchan:24=,etime=,args= -p "$pid" 2>/dev/null | cut -c1-200
    done <<<"$procs"
    if command -v gdb >/dev/null; then
      while read -r pid name; do
        case "$name" in
          bash|sh|sleep) continue ;;
        esac
        echo "--- threads of $pid ($name)"
        timeout 10 gdb -q -batch -nx -p "$pid" -ex "thread apply all bt 30" 2>&1 \
          | grep -E '^(Thread|#)' | cut -c1-240
      done <<<"$procs"
    fi
  } >&2
}

# Waits without a child process of its own (read's time limit is the shell's), so killing it
# leaves nothing behind that holds the case's output open.
watch() {
  local after=$(( limit * 2 / 3 ))
  mkfifo "$work/watch" || return
  read -r -t "$after" _ <>"$work/watch"
  report "$after"
}
trap 'exit 143' TERM
trap 'exit 130' INT
trap 'exit 129' HUP

# Only this user's programs may connect: the server takes every entry of its cookie file, whatever
# display the entry names, so the cookie is written before the display's number is known.
cookie=$(mcookie) || exit 1
export XAUTHORITY=$work/auth
touch "$XAUTHORITY" && xauth -q add :0 . "$cookie" || exit 1

# The server picks a free display itself and writes its number once it accepts clients. It goes
# with this script, also when the script is killed.
if [ "$limit" -ge 15 ] 2>/dev/null; then
  watch &
  watch_pid=$!
fi

phase "starting the X server"
mkfifo "$work/ready" || exit 1
started=$(date +%s%N)
setpriv --pdeathsig KILL -- Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
  -auth "$XAUTHORITY" 3>"$work/ready" 2>"$work/server.log" &
server_pid=$!
number=
read -r -t 60 number <"$work/ready"
if ! [[ "$number" =~ ^[0-9]+$ ]]; then
  echo "own-display.sh: the X server did not start:" >&2
  cat "$work/server.log" >&2
  exit 1
fi
export DISPLAY=:$number
# A slow start is told: it stands in the case's output when the case runs out of time.
waited=$(( ($(date +%s%N) - started) / 1000000 ))
[ "$waited" -ge 5000 ] && echo "own-display.sh: the X server took $waited ms to start" >&2
xauth -q add "$DISPLAY" . "$cookie" || exit 1
unset WAYLAND_DISPLAY
mkdir -m 700 "$work/run" || exit 1
export XDG_RUNTIME_DIR=$work/run
# The toolkit's own files (the list of recently used files every file chooser reads on opening and
# writes on closing) go into a folder of the case's own, not into the user's, which every case
# running beside it would read and rewrite.
mkdir -m 700 "$work/data" || exit 1
export XDG_DATA_HOME=$work/data
export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/run/no-bus
export NO_AT_BRIDGE=1

if [ "$manager" -eq 1 ]; then
  phase "starting the window manager"
  setpriv --pdeathsig KILL -- openbox --sm-disable >"$work/manager.log" 2>&1 &
  manager_pid=$!
  # A manager announces itself through the root window's _NET_SUPPORTING_WM_CHECK.
  for _ in $(seq 1 1000); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    if ! kill -0 "$manager_pid" 2>/dev/null; then
      echo "own-display.sh: the window manager did not start:" >&2
      cat "$work/manager.log" >&2
      exit 1
    fi
    sleep 0.01
  done
fi

phase "running $1"
"$@"
status=$?
phase "$1 ended with $status; stopping the X server"
cleanup
trap - EXIT
# A program that died of a signal is reported as such.
if [ "$status" -gt 128 ] && [ "$status" -lt 160 ]; then
  trap - "$((status - 128))" 2>/dev/null
  kill -s "$((status - 128))" $$
fi
exit "$status"

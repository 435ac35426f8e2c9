#!/usr/bin/env bash
# The real program as a user starts it, on a virtual X server with a home of
# its own:
#  1. it starts, its main window appears, SIGTERM ends it with exit code 0
#     and it leaves its configuration file of 318272 bytes;
#  2. while another copy holds the instance lock it shows "medlzelm körs
#     redan" in a box captioned "info", ends with 0 once the box is answered
#     and creates nothing.
# Usage: program_smoke.sh PROGRAM   (exit 77: xvfb-run or xdotool missing)
set -u
bin=$(realpath "$1")

if [ -z "${SMOKE_ON_XVFB:-}" ]; then
  for tool in xvfb-run xdotool; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is missing (scripts/deps.sh)"; exit 77; }
  done
  SMOKE_ON_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

fail() { echo "FAIL: $*"; exit 1; }
unset QT_QPA_PLATFORM XDG_DOCUMENTS_DIR

# A fresh home, configuration and private runtime folder.
fresh_home() {
  home=$(mktemp -d)
  export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_RUNTIME_DIR=$home/run
  mkdir -m 700 "$XDG_RUNTIME_DIR"
}

# Waits up to $2 seconds for process $1 to end; its exit code in $code.
wait_for_end() {
  local pid=$1 limit=$(( $2 * 10 ))
  for ((i = 0; i < limit; i++)); do
    if ! kill -0 "$pid" 2>/dev/null; then wait "$pid"; code=$?; return 0; fi
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null
  return 1
}

# --- 1: start, window, SIGTERM ---
fresh_home
trap 'rm -rf "$home"' EXIT
"$bin" & pid=$!
timeout 30 xdotool search --sync --onlyvisible --name '^KanvoW64\.2024 240416' >/dev/null \
  || { kill -KILL $pid 2>/dev/null; fail "the main window did not appear"; }
kill -TERM $pid
wait_for_end $pid 30 || fail "the program did not end on SIGTERM"
[ "$code" -eq 0 ] || fail "exit code $code after SIGTERM"
config=$XDG_CONFIG_HOME/KanvoW64/KanvoW64.P64
[ -f "$config" ] || fail "no configuration file"
size=$(stat -c %s "$config")
[ "$size" -eq 318272 ] || fail "configuration file of $size bytes"
echo "ok: window shown, SIGTERM ended with 0, configuration of $size bytes"
rm -rf "$home"

# --- 2: a second copy ---
fresh_home
lock=$XDG_RUNTIME_DIR/KanvoW64.MEDL.lock
# The holder is the process that keeps the lock: the sleep inherits it.
( flock -n 9 || exit 1; exec sleep 120 ) 9>"$lock" </dev/null >/dev/null 2>&1 & holder=$!
sleep 0.3
kill -0 $holder 2>/dev/null || fail "could not take the lock for the test"
"$bin" & pid=$!
box=$(timeout 30 xdotool search --sync --onlyvisible --name '^info$' | head -1)
[ -n "$box" ] || { kill -KILL $pid $holder 2>/dev/null; fail "no refusal box"; }
xdotool windowfocus --sync "$box" 2>/dev/null || true
xdotool key --clearmodifiers Return
wait_for_end $pid 30 || { kill -KILL $holder; fail "the refused copy did not end"; }
kill $holder 2>/dev/null; wait $holder 2>/dev/null
[ "$code" -eq 0 ] || fail "refused copy ended with $code"
[ ! -e "$XDG_CONFIG_HOME" ] || fail "the refused copy created $(ls -A "$XDG_CONFIG_HOME")"
[ ! -e "$HOME/Documents" ] || fail "the refused copy created a documents folder"
echo "ok: second copy refused with its box, exit code 0, nothing created"

#!/bin/sh
# Checks the test wrapper given as $1; runs on a live display of its own (make test's).
set -u
wrapper=$1
fail() { echo "FAIL: $*"; exit 1; }
notes=$(mktemp -d)
trap 'rm -rf "$notes"' EXIT

# Waits up to ten seconds for the command to succeed.
within_ten_seconds() {
  for _ in $(seq 200); do
    "$@" && return 0
    sleep 0.05
  done
  return 1
}
ended() { ! kill -0 "$1" 2>/dev/null; }
gone() { [ ! -e "$1" ]; }
running() { pgrep -f "$1" >/dev/null; }

# It never uses the display it was started from.
[ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1 || fail "needs a live DISPLAY to compare with"
inner=$("$wrapper" printenv DISPLAY) || fail "the wrapper failed"
echo "outer $DISPLAY, inner $inner"
[ -n "$inner" ] && [ "$inner" != "$DISPLAY" ] || fail "the command ran on the outer display"

# The command gets a temporary folder of its own, removed afterwards.
folder=$("$wrapper" sh -c 'echo "$TMPDIR"') || fail "the wrapper failed"
[ -n "$folder" ] && [ "$folder" != "${TMPDIR:-}" ] || fail "no private TMPDIR: '$folder'"
gone "$folder" || fail "$folder outlived the wrapper"

# Interrupted or terminated, it ends at once and takes with it the command, what the command
# started in a process group of its own (as the tests start viewers), its Xvfb and its folder.
round=0
for signal in INT TERM; do
  round=$((round + 1))
  seconds="30$round.$$"  # an argument no other sleep has
  marker="^sleep $seconds\$"
  # A background job of a script starts with SIGINT ignored; a terminal's Ctrl-C finds it not.
  env --default-signal=INT "$wrapper" \
    sh -c 'echo "$TMPDIR" >"$0"; perl -e "setpgrp; exec @ARGV" sleep "$1" & wait' \
    "$notes/folder" "$seconds" &
  run=$!
  within_ten_seconds running "$marker" || fail "the command did not start"
  xvfb=$(pgrep -P "$run" -x Xvfb)
  kill "-$signal" "$run"
  wait "$run"
  echo "status after $signal: $?"
  within_ten_seconds eval '! running "$marker" && ended "$xvfb" && gone "$(cat "$notes/folder")"' ||
    fail "after $signal, the command's process group, Xvfb or the folder outlived the wrapper"
done

# A server that ended before the command does not stop the clean-up, nor change the status.
"$wrapper" sh -c 'echo "$TMPDIR" >"$0"; xvfb=$(pgrep -P "$PPID" -x Xvfb); kill "$xvfb"
  for _ in $(seq 200); do kill -0 "$xvfb" 2>/dev/null && sleep 0.05; done; exit 3' "$notes/folder"
status=$?
[ "$status" -eq 3 ] || fail "status $status after the server ended early, not the command's 3"
gone "$(cat "$notes/folder")" || fail "the folder outlived the wrapper whose server ended early"

#!/bin/sh
# Checks the test wrapper given as $1; runs on a live display of its own (make test's).
set -u
wrapper=$1
fail() { echo "FAIL: $*"; exit 1; }

# It never uses the display it was started from.
[ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1 || fail "needs a live DISPLAY to compare with"
inner=$("$wrapper" printenv DISPLAY) || fail "the wrapper failed"
echo "outer $DISPLAY, inner $inner"
[ -n "$inner" ] && [ "$inner" != "$DISPLAY" ] || fail "the command ran on the outer display"

# Terminated, it ends at once and takes its command and its Xvfb with it.
seconds="300.$$"  # an argument no other sleep has
marker="^sleep $seconds\$"
"$wrapper" sleep "$seconds" &
run=$!
until pgrep -f "$marker" >/dev/null; do sleep 0.05; done
xvfb=$(pgrep -P "$run" -x Xvfb)
kill -TERM "$run"
wait "$run"
echo "status after TERM: $?"
for _ in $(seq 200); do
  if ! pgrep -f "$marker" >/dev/null && ! kill -0 "$xvfb" 2>/dev/null; then exit 0; fi
  sleep 0.05
done
fail "the command or Xvfb outlived the wrapper"

#!/bin/bash
# .ci/run's verdict from each release's outcome, with a fake tools/fresh-debian that ends with the
# status the case gives each release and records how it was asked: a release that cannot be set up
# (status 75) only warns on testing, and any failed test fails the run.
#   ci_run_test.sh CI_RUN
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/.ci" "$work/tools"
cp "$1" "$work/.ci/run" && chmod +x "$work/.ci/run"
cat >"$work/tools/fresh-debian" <<'FAKE'
#!/bin/bash
echo "$*" >>"$CALLS"
[ "$2" = testing ] && exit "$TESTING"
[ "$2" = 12 ] && exit "$DEBIAN_12"
exit "$DEBIAN_13"
FAKE
chmod +x "$work/tools/fresh-debian"

indent() { sed 's/^/    /'; }
failures=0
# check DEBIAN_13 DEBIAN_12 TESTING EXPECTED_STATUS EXPECTED_LINE: the fake's status for each
# release, .ci/run's expected status and a line its output must hold.
check() {
  export CALLS="$work/calls" DEBIAN_13=$1 DEBIAN_12=$2 TESTING=$3
  : >"$CALLS"
  output=$("$work/.ci/run" 2>&1)
  status=$?
  if [ "$status" -eq "$4" ] && grep -qxF "$5" <<<"$output"; then
    echo "ok: 13 -> $1, 12 -> $2, testing -> $3: status $status, \"$5\""
  else
    echo "FAILED: 13 -> $1, 12 -> $2, testing -> $3: expected status $4 and the line \"$5\";"
    echo "  got status $status and:"
    indent <<<"$output"
    failures=$((failures + 1))
  fi
}
check 0 0 0 0 "ci: passed on Debian 13, 12 and testing"
check 0 0 75 0 "ci: passed on Debian 13 and 12; testing could not be set up"
check 0 0 1 1 "ci: FAILED on Debian testing"
check 0 75 0 1 "ci: FAILED on Debian 12"
check 75 0 0 1 "ci: FAILED on Debian 13"
check 1 0 75 1 "ci: FAILED on Debian 13"

# Debian 13 runs every part; the others leave out the cross-built parts, the sanitizer tree and
# the tests that are the same everywhere.
expected="--release 13
--release 12 --without-cross-tests --without-sanitizer-tests --exclude-labels soak softpipe window_managers
--release testing --without-cross-tests --without-sanitizer-tests --exclude-labels soak softpipe window_managers"
if [ "$(cat "$CALLS")" != "$expected" ]; then
  echo "FAILED: fresh-debian was asked"
  indent <"$CALLS"
  echo "  not"
  indent <<<"$expected"
  failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] || { echo "$failures case(s) failed"; exit 1; }

#!/bin/sh
# tools/install-deps against a fake apt and dpkg (first on PATH) that record what they are asked:
# with everything there it must not touch the network (the everyday loop runs offline, in
# seconds), and it must fetch the lists and install exactly what is missing otherwise, tolerating
# what only optional packages may lack.
#   install_deps_test.sh INSTALL_DEPS
# The fakes' scripts are quoted as written; package lists are split into words on purpose.
# shellcheck disable=SC2016,SC2086
set -u
install_deps=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fakes=$work/bin
mkdir -p "$fakes"

# The fakes share their state through files in $FAKE_APT: installed (one package a line), archive
# (what the release has), lists/ (apt's lists, once fetched), update_failures (how many updates
# fail from now), broken (packages whose installation fails), calls (what was asked).
cat >"$fakes/apt-get" <<'EOF'
#!/bin/sh
packages=$(for word in "$@"; do case "$word" in -*|*=*|update|install) ;; *) echo "$word" ;; esac; done)
case " $* " in
  *" update "*)
    echo update >>"$FAKE_APT/calls"
    failures=$(cat "$FAKE_APT/update_failures")
    if [ "$failures" -gt 0 ]; then
      echo $((failures - 1)) >"$FAKE_APT/update_failures"
      echo "E: Failed to fetch http://archive/Packages  Hash Sum mismatch"
      exit 100
    fi
    mkdir -p "$FAKE_APT/lists" && touch "$FAKE_APT/lists/archive_main_binary-amd64_Packages" ;;
  *" install "*)
    echo "install" $packages >>"$FAKE_APT/calls"
    for package in $packages; do
      grep -qx "$package" "$FAKE_APT/broken" && { echo "E: $package has unmet dependencies"; exit 100; }
    done
    echo "$packages" >>"$FAKE_APT/installed" ;;
esac
EOF
cat >"$fakes/apt-cache" <<'EOF'
#!/bin/sh
[ "$1" = policy ] && [ $# -gt 1 ] || exit 1
shift
ls "$FAKE_APT/lists/"*_Packages >/dev/null 2>&1 || exit 0
for package; do
  grep -qx "$package" "$FAKE_APT/archive" &&
    printf '%s:\n  Installed: (none)\n  Candidate: 1.0\n  Version table:\n     1.0 500\n' "$package"
done
exit 0
EOF
cat >"$fakes/apt-config" <<'EOF'
#!/bin/sh
echo "$2='$FAKE_APT/lists/'"
EOF
# Every package with its architecture, the machine's own where the name has none, as
# dpkg-query -W -f='${Package}:${Architecture} ${Status}\n' lists them; with a name, that package.
cat >"$fakes/dpkg-query" <<'EOF'
#!/bin/sh
for last; do :; done
case "$last" in
  -*) sed '/^$/d; /:/!s/$/:amd64/; s/$/ install ok installed/' "$FAKE_APT/installed" ;;
  *) grep -qx "$last" "$FAKE_APT/installed" || exit 1
     case "$*" in *Architecture*) echo "install ok installed amd64" ;; *) echo "install ok installed" ;; esac ;;
esac
EOF
cat >"$fakes/dpkg" <<'EOF'
#!/bin/sh
case "$1" in
  --print-architecture) echo amd64 ;;
  --print-foreign-architectures) cat "$FAKE_APT/foreign" ;;
  --add-architecture) echo "add-architecture $2" >>"$FAKE_APT/calls"; echo "$2" >>"$FAKE_APT/foreign" ;;
esac
EOF
printf '#!/bin/sh\n"$@"\n' >"$fakes/sudo"
printf '#!/bin/sh\necho "sleep $1" >>"$FAKE_APT/sleeps"\n' >"$fakes/sleep"
chmod +x "$fakes"/*

failures=0
# check DESCRIPTION KEY=VALUE...: runs install-deps with ARGS on a machine where INSTALLED are
# installed, the release has ARCHIVE, apt's lists are there when LISTS=yes, the next UPDATE_FAILURES
# updates fail and BROKEN cannot be installed; expects STATUS (0 or "fails") and the calls CALLS,
# separated by ";".
check() {
  description=$1
  shift
  installed="" archive="" lists=yes update_failures=0 broken="" args="" status=0 calls=""
  for setting; do eval "${setting%%=*}=\${setting#*=}"; done
  export FAKE_APT="$work/case"
  rm -rf "$FAKE_APT" && mkdir -p "$FAKE_APT"
  printf '%s\n' $installed >"$FAKE_APT/installed"
  printf '%s\n' $archive >"$FAKE_APT/archive"
  printf '%s\n' $broken >"$FAKE_APT/broken"
  echo "$update_failures" >"$FAKE_APT/update_failures"
  : >"$FAKE_APT/calls" && : >"$FAKE_APT/foreign" && : >"$FAKE_APT/sleeps"
  if [ "$lists" = yes ]; then
    mkdir -p "$FAKE_APT/lists" && touch "$FAKE_APT/lists/archive_main_binary-amd64_Packages"
  fi
  output=$(PATH="$fakes:$PATH" "$install_deps" $args 2>&1)
  got_status=$?
  got_calls=$(paste -sd ';' "$FAKE_APT/calls")
  if [ "$status" = fails ]; then status_ok=$([ "$got_status" -ne 0 ] && echo yes); else
    status_ok=$([ "$got_status" -eq "$status" ] && echo yes)
  fi
  if [ "$status_ok" = yes ] && [ "$got_calls" = "$calls" ]; then
    echo "ok: $description"
  else
    echo "FAILED: $description"
    echo "  expected status $status and calls [$calls]"
    echo "  got status $got_status and calls [$got_calls]; its output:"
    echo "$output" | sed 's/^/    /'
    failures=$((failures + 1))
  fi
}

everything="cmake g++ labwc wine64"
check "everything installed, lists there: nothing asked" \
  installed="$everything" archive="$everything" \
  args="--with-lists cmake g++ --if-available labwc wine64|wine"
check "an optional package the lists do not have (labwc on Debian 12): nothing asked" \
  installed="cmake g++" archive="cmake g++" \
  args="--with-lists cmake g++ --if-available labwc"
check "an optional package of which another choice is installed: nothing asked" \
  installed="cmake wine" archive="cmake wine64 wine" \
  args="cmake --if-available wine64|wine"
check "no lists on the machine, asked for: fetched" \
  installed="cmake" archive="cmake" lists=no \
  args="--with-lists cmake" calls="update"
check "no lists on the machine, not asked for, nothing missing: nothing asked" \
  installed="cmake" archive="cmake" lists=no \
  args="cmake"
check "no lists on the machine, an optional package the release has: fetched and installed" \
  installed="cmake" archive="cmake labwc" lists=no \
  args="cmake --if-available labwc" calls="update;install labwc"
check "a required package missing: fetched and installed" \
  installed="cmake" archive="cmake libgtest-dev" \
  args="cmake libgtest-dev --if-available labwc" calls="update;install libgtest-dev"
check "an optional package the lists have but not installed: fetched and installed" \
  installed="cmake" archive="cmake labwc" \
  args="cmake --if-available labwc" calls="update;install labwc"
check "another architecture's package missing: the architecture added first" \
  installed="cmake" archive="cmake libsdl2-dev:arm64" \
  args="cmake libsdl2-dev:arm64" calls="add-architecture arm64;update;install libsdl2-dev:arm64"
check "an update that fails once: tried again" \
  installed="" archive="cmake" update_failures=1 \
  args="cmake" calls="update;update;install cmake"
# The second try comes a while later: the mirror may be in the middle of its own update.
grep -q "^sleep" "$FAKE_APT/sleeps" || {
  echo "FAILED: no pause before the second update"
  failures=$((failures + 1))
}
check "an update that fails twice: fails" \
  installed="" archive="cmake" update_failures=2 \
  args="cmake" status=fails calls="update;update"
check "an update that fails twice where only optional packages are missing: they are left out" \
  installed="cmake" archive="cmake labwc" update_failures=2 \
  args="cmake --if-available labwc" calls="update;update"
check "a required package that cannot be installed: fails" \
  installed="" archive="cmake" broken="cmake" \
  args="cmake" status=fails calls="update;install cmake"
check "an optional package that cannot be installed: left out, the others installed" \
  installed="" archive="cmake labwc xpra" broken="xpra" \
  args="cmake --if-available xpra labwc" \
  calls="update;install cmake;install xpra labwc;install xpra;install labwc"
check "required choices, the first one missing from the release: the second installed" \
  installed="cmake" archive="cmake wine" \
  args="cmake wine64|wine" calls="update;install wine"
check "required choices, none in the release: fails" \
  installed="cmake" archive="cmake" \
  args="cmake wine64|wine" status=fails calls="update"

[ "$failures" -eq 0 ] || { echo "$failures case(s) failed"; exit 1; }

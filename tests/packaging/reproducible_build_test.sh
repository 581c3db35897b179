#!/bin/sh
# Builds the .debs (the machine's and arm64's), the Windows exe and its zip a second time, from a
# copy of the sources in a folder with a longer path, in another time zone, with another umask and
# locale, and requires the bytes of the first build (make package, make package ARCH=arm64, make
# windows). SDL2 and GLEW for Windows come from the first build's per-version folder; the viewer
# itself is built anew. On a difference, diffoscope shows where it lies.
#   reproducible_build_test.sh SOURCE_DIR WORK_DIR WINDOWS_DEPS DEB [ARM64_DEB] EXE ZIP
set -eu
source=$1 work=$2 deps=$3
shift 3

# The release's time stamps come from the commit, which the copy is no checkout of.
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$("$source/tools/source-date-epoch")}
export SOURCE_DATE_EPOCH

# A copy as a fresh checkout under umask 077 would make it: the tracked and new files, modes
# narrowed by the umask, modification times of now.
copy="$work/second-checkout-of-the-same-sources-in-a-folder-with-a-longer-path"
rm -rf "$work"
mkdir -p "$copy"
source_files() {
  if git -c safe.directory="$(pwd -P)" rev-parse --git-dir >/dev/null 2>&1; then
    git -c safe.directory="$(pwd -P)" ls-files -z --cached --others --exclude-standard
  else
    find . -path './build*' -prune -o -type f -print0
  fi
}
(cd "$source" && source_files | tar --null --ignore-failed-read -T - -cf -) |
  (umask 077 && tar -C "$copy" --no-same-permissions --touch -xf -)

# Whichever of the two locales every Debian system has is not in use now.
if [ "$(locale charmap 2>/dev/null)" = UTF-8 ]; then other_locale=POSIX; else other_locale=C.UTF-8; fi
echo "second build in $copy: TZ=LINT-14 (UTC+14), umask 027, LC_ALL=$other_locale"
log="$work/second-build.log"
# The second make is no sub-make of a make that may run the tests.
if ! (cd "$copy" && umask 027 &&
  env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL TZ=LINT-14 LC_ALL=$other_locale \
    make package arm64-package windows WINDOWS_DEPS="$deps") >"$log" 2>&1; then
  tail -n 40 "$log"
  echo "the second build failed; its whole log: $log"
  exit 1
fi

status=0
for first in "$@"; do
  case "$first" in
    *.deb) second="$copy/build/${first##*/}" ;;
    *) second="$copy/build-windows/${first##*/}" ;;
  esac
  first_sum=$(sha256sum <"$first" | cut -d ' ' -f 1)
  second_sum=$(sha256sum <"$second" | cut -d ' ' -f 1)
  echo "$first_sum $second_sum ${first##*/}"
  if [ "$first_sum" != "$second_sum" ]; then
    status=1
    diffoscope --text - --max-text-report-size 20000 "$first" "$second" || true
  fi
done

# The SHA256SUMS beside the first build's .deb and zip name their current bytes.
for first in "$@"; do
  case "$first" in
    *.deb | *.zip) (cd "${first%/*}" && sha256sum --check SHA256SUMS) || status=1 ;;
  esac
done

[ "$status" -ne 0 ] || rm -rf "$work"
exit "$status"

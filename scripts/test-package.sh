#!/usr/bin/env bash
# The packaging stage of ./test. Lints the manual pages; makes the packages with
# scripts/package.sh and runs lintian on the Debian one; installs it with dpkg, runs the
# installed tools on the demo from a temporary folder, runs them and finds their manual
# pages under the lower-case names too, and removes the package again. Then unpacks the Windows zip into a fresh folder and runs
# both programs from it under wine on the same demo. Every run must print and write what
# the tools of the build tree do. The Windows part is skipped, with the reason, when the
# cross compiler, its zlib or wine are missing (.ci/run installs them).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
source scripts/ensure-packages.sh
source scripts/jobs.sh
ensure_packages mandoc groff-base man-db lintian dpkg-dev zip unzip util-linux

package=vendle-lirrup
version=$(sed -n 's/^project([A-Za-z]* VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
commit=$(git rev-parse --short=7 HEAD)
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
work=$(mktemp -d)
ours=0  # whether the package on the machine is the one this run installed
cleanup() {
  if [ "$ours" -eq 1 ] && installed; then dpkg_waiting -r "$package" || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "test-package: $*" >&2
  exit 1
}

echo "== Manual pages: mandoc -T lint, groff -ww"
for page in Vendle/Vendle.1 Lirrup/Lirrup.1; do
  mandoc -T lint "$page" || fail "mandoc reports $page"
  groff -ww -z -man "$page" 2>"$work/groff.log"
  [ ! -s "$work/groff.log" ] || { cat "$work/groff.log"; fail "groff warns about $page"; }
done

kinds=(deb)
missing=()
command -v x86_64-w64-mingw32-g++-posix >/dev/null || missing+=("g++-mingw-w64-x86-64")
[ -f /usr/x86_64-w64-mingw32/lib/libz.a ] || missing+=("libz-mingw-w64-dev")
command -v wine >/dev/null || missing+=("wine")
command -v wineserver >/dev/null || missing+=("wineserver")
[ ${#missing[@]} -gt 0 ] || kinds+=(zip)

echo "== Packages: scripts/package.sh ${kinds[*]}"
packages=$(scripts/package.sh "${kinds[@]}")
echo "$packages"
deb=$root/$(grep '\.deb$' <<<"$packages")

echo "== lintian"
lintian --info --pedantic --fail-on error "$deb" || fail "lintian reports errors"

# The demo inputs, and what the tools of the build tree make of them: the reference for
# every packaged copy.
cmake --build build/package-deb -j"$jobs" --target make_demo >/dev/null
mkdir -p "$work/input" "$work/reference"
build/package-deb/tests/fixtures/make_demo "$work/input"
run_demo() {  # in the folder $1, the Vendle $2 and the Lirrup $3, run by $4 when given
  local runner=("${@:4}")
  (cd "$1" &&
    "${runner[@]}" "$2" ../input/DEMO.PAK /names=../input/names.txt &&
    "${runner[@]}" "$3" '../input/*.RWS')
}
run_demo "$work/reference" "$root/build/package-deb/Vendle/Vendle" \
  "$root/build/package-deb/Lirrup/Lirrup" >"$work/reference.out"
[ -n "$(ls "$work/reference")" ] || fail "the demo wrote nothing"
expect_like_reference() {  # the output folder $1 and the printed output $2
  diff -r "$work/reference" "$1" || fail "$1 differs from the build tree's output"
  diff "$work/reference.out" "$2" || fail "$2 differs from the build tree's output"
}

echo "== The Debian package, installed"
# One package check on the machine at a time: another checkout's run would install and
# remove the same package.
exec 9>/tmp/$package-package-check.lock
flock 9
installed() {
  [ "$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null)" = installed ]
}
installed && fail "$package is installed already; this stage would remove it"
dpkg_waiting() {  # dpkg with the arguments given, waiting while another dpkg holds its lock
  local attempt
  for attempt in $(seq 60); do
    if "${sudo[@]}" dpkg "$@" >"$work/dpkg.log" 2>&1; then return 0; fi
    grep -qi 'lock' "$work/dpkg.log" || break
    sleep 2
  done
  cat "$work/dpkg.log"
  return 1
}
ours=1
# Slim images tell dpkg to leave out manual pages and documents; this package keeps them.
dpkg_waiting --path-include='*' -i "$deb" || fail "dpkg -i failed"

banner=$(cd "$work" && /usr/bin/Vendle /info)
echo "$banner"
[ "$banner" = "Vendle $version ($commit)" ] || fail "installed banner '$banner'"
for tool in Vendle Lirrup; do
  page=$(man -w "$tool") || fail "man -w $tool finds no page"
  [ "$page" = "/usr/share/man/man1/$tool.1.gz" ] || fail "man -w $tool: $page"
done
# The lower-case names, as a user on Linux types them: the program and its manual page.
help=$(cd "$work" && vendle --help) || fail "vendle --help failed"
[ "$help" = "$(/usr/bin/Vendle --help)" ] && grep -q '^Usage: Vendle ' <<<"$help" ||
  fail "vendle --help printed '$help'"
help=$(cd "$work" && lirrup --help) || fail "lirrup --help failed"
[ "$help" = "$(/usr/bin/Lirrup --help)" ] || fail "lirrup --help printed '$help'"
for tool in vendle lirrup; do
  # man follows the link to the page it leads to.
  [ "$(readlink -f "/usr/share/man/man1/$tool.1.gz")" = "/usr/share/man/man1/${tool^}.1.gz" ] ||
    fail "/usr/share/man/man1/$tool.1.gz is no link to the page of ${tool^}"
  page=$(man -w "$tool") || fail "man -w $tool finds no page"
  [ "$(readlink -f "$page")" = "/usr/share/man/man1/${tool^}.1.gz" ] || fail "man -w $tool: $page"
  MANPAGER=cat MANWIDTH=80 man "$tool" 2>/dev/null | grep -q "^${tool^^}(1)" ||
    fail "man $tool does not show the page of ${tool^}"
done
mkdir "$work/installed"
run_demo "$work/installed" /usr/bin/Vendle /usr/bin/Lirrup >"$work/installed.out"
expect_like_reference "$work/installed" "$work/installed.out"

dpkg_waiting -r "$package" || fail "dpkg -r failed"
installed && fail "$package is still installed"
for path in /usr/bin/Vendle /usr/bin/Lirrup /usr/bin/vendle /usr/bin/lirrup \
  /usr/share/man/man1/Vendle.1.gz /usr/share/man/man1/Lirrup.1.gz \
  /usr/share/man/man1/vendle.1.gz /usr/share/man/man1/lirrup.1.gz "/usr/share/doc/$package"; do
  [ ! -e "$path" ] || fail "$path is left after dpkg -r"
done
echo "installed, ran the demo, found both manual pages under both names, removed"
flock -u 9

if [ ${#missing[@]} -gt 0 ]; then
  echo "Windows package check skipped: not installed: ${missing[*]}"
  exit 0
fi

echo "== The Windows zip, unpacked, under wine"
zip=$root/$(grep '\.zip$' <<<"$packages")
mkdir "$work/unzipped"
unzip -q "$zip" -d "$work/unzipped"
folder=$(basename "$zip" .zip)
listing=$(cd "$work/unzipped" && find . -type f | sort | tr '\n' ' ')
[ "$listing" = "./$folder/LICENSE.txt ./$folder/Lirrup.exe ./$folder/README.txt ./$folder/Vendle.exe " ] ||
  fail "the zip holds $listing"
for text in README.txt LICENSE.txt; do
  if grep -qv $'\r$' "$work/unzipped/$folder/$text"; then
    fail "$text has lines without CR LF"
  fi
done
tr -d '\r' <"$work/unzipped/$folder/LICENSE.txt" | cmp -s - LICENSE || fail "LICENSE.txt is not LICENSE"

export WINEPREFIX=$root/build/wineprefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$WINEPREFIX"
wineboot --init >/dev/null 2>&1 || true
exe=$work/unzipped/$folder
wine=$root/scripts/wine-emulator.sh  # wine, with a second start when wine fails to start one
banner=$(cd "$work" && "$wine" "$exe/Vendle.exe" /info | tr -d '\r')
echo "$banner"
[ "$banner" = "Vendle $version ($commit)" ] || fail "Vendle.exe banner '$banner'"
mkdir "$work/windows"
run_demo "$work/windows" "$exe/Vendle.exe" "$exe/Lirrup.exe" "$wine" |
  tr -d '\r' >"$work/windows.out"
expect_like_reference "$work/windows" "$work/windows.out"
wineserver -k >/dev/null 2>&1 || true
echo "unpacked, ran both programs on the demo under wine"

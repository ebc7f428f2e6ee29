#!/usr/bin/env bash
# Makes the release packages into dist/, installing what is missing:
#   scripts/package.sh          both of them
#   scripts/package.sh deb      the Debian package of both tools and their manual pages
#   scripts/package.sh zip      the zip of the static Windows builds with a README.txt and
#                               the LICENSE.txt
# Each package is made from an explicit list of files, so that nothing the tests build
# can slip into it. Prints the path of every package it made.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
source scripts/ensure-packages.sh
source scripts/jobs.sh

kinds=("$@")
[ ${#kinds[@]} -gt 0 ] || kinds=(deb zip)
for kind in "${kinds[@]}"; do
  case "$kind" in
    deb | zip) ;;
    *) echo "usage: scripts/package.sh [deb] [zip]" >&2; exit 2 ;;
  esac
done

package=vendle-lirrup
version=$(sed -n 's/^project([A-Za-z]* VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "package: no project version in CMakeLists.txt" >&2; exit 1; }
ensure_packages git
commit=$(git rev-parse --short=7 HEAD)
commits=$(git rev-list --count HEAD)
mkdir -p dist

# Fails unless the tree under $1 holds exactly the files and symbolic links listed after it.
check_file_list() {
  local tree=$1
  shift
  local expected actual
  expected=$(printf '%s\n' "$@" | sort)
  actual=$(cd "$tree" && find . -type f -o -type l | sed 's|^\./||' | sort)
  if [ "$expected" != "$actual" ]; then
    echo "package: $tree holds other files than listed:" >&2
    diff <(echo "$expected") <(echo "$actual") >&2 || true
    exit 1
  fi
}

make_deb() {
  ensure_packages cmake g++ make zlib1g-dev libdeflate-dev dpkg-dev binutils
  local build=build/package-deb
  local stage=$root/$build/stage
  local arch debVersion
  arch=$(dpkg --print-architecture)
  # The upstream version, then how many commits and which one: a native package has no
  # Debian revision.
  debVersion=$version+git$commits.$commit

  # The distribution's hardening flags, all of them, as a Debian build would use them.
  export DEB_BUILD_MAINT_OPTIONS=hardening=+all
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
  cmake --build "$build" -j"$jobs" --target Vendle Lirrup >/dev/null
  rm -rf "$stage"
  DESTDIR=$stage cmake --install "$build" --prefix /usr >/dev/null
  check_file_list "$stage" usr/bin/Vendle usr/bin/Lirrup usr/bin/vendle usr/bin/lirrup \
    usr/share/man/man1/Vendle.1 usr/share/man/man1/Lirrup.1 \
    usr/share/man/man1/vendle.1 usr/share/man/man1/lirrup.1

  strip --strip-unneeded --remove-section=.comment --remove-section=.note \
    "$stage/usr/bin/Vendle" "$stage/usr/bin/Lirrup"
  gzip -9n "$stage/usr/share/man/man1/Vendle.1" "$stage/usr/share/man/man1/Lirrup.1"
  # The lower-case pages are links, which now lead to the compressed pages.
  local page
  for page in vendle lirrup; do
    rm "$stage/usr/share/man/man1/$page.1"
    ln -s "$(readlink "$stage/usr/bin/$page").1.gz" "$stage/usr/share/man/man1/$page.1.gz"
  done

  local doc=$stage/usr/share/doc/$package
  local maintainer date
  maintainer=$(git log -1 --format='%an <%ae>')
  date=$(git log -1 --format=%cD)
  mkdir -p "$doc"
  {
    echo "$package ($debVersion) unstable; urgency=medium"
    echo
    echo "  * Built from commit $commit."
    echo
    echo " -- $maintainer  $date"
  } | gzip -9n >"$doc/changelog.gz"
  cp packaging/copyright "$doc/copyright"

  # dpkg-shlibdeps reads the package's name from a debian/control of its own.
  local shlibs=$root/$build/shlibs
  rm -rf "$shlibs"
  mkdir -p "$shlibs/debian"
  printf 'Source: %s\n\nPackage: %s\nArchitecture: any\n' "$package" "$package" \
    >"$shlibs/debian/control"
  local depends
  depends=$(cd "$shlibs" &&
    dpkg-shlibdeps -O -e"$stage/usr/bin/Vendle" -e"$stage/usr/bin/Lirrup" 2>/dev/null |
    sed -n 's/^shlibs:Depends=//p')
  [ -n "$depends" ] || { echo "package: dpkg-shlibdeps found no dependencies" >&2; exit 1; }

  mkdir -p "$stage/DEBIAN"
  {
    echo "Package: $package"
    echo "Version: $debVersion"
    echo "Architecture: $arch"
    echo "Maintainer: $maintainer"
    echo "Installed-Size: $(du -sk --exclude=DEBIAN "$stage" | cut -f1)"
    echo "Depends: $depends"
    echo "Section: utils"
    echo "Priority: optional"
    echo "Description: extract game PAK archives and convert RWS audio streams"
    echo " Two command-line tools for taking a game's data files apart."
    echo " Vendle extracts the entries of PAK archives, stored under 32-bit hashes"
    echo " of their paths, under the names of a name file or under generated names,"
    echo " inflating the zlib-compressed ones. Lirrup converts RWS audio streams"
    echo " of IMA ADPCM tracks into one 16-bit PCM WAV file per track."
  } >"$stage/DEBIAN/control"
  (cd "$stage" && find usr -type f -exec md5sum {} + | sort -k2) >"$stage/DEBIAN/md5sums"
  chmod -R u=rwX,go=rX "$stage"
  chmod 0644 "$stage/DEBIAN/control" "$stage/DEBIAN/md5sums"

  local deb=dist/${package}_${debVersion}_$arch.deb
  rm -f dist/"$package"_*.deb
  dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" >/dev/null
  echo "$deb"
}

make_zip() {
  ensure_packages cmake g++-mingw-w64-x86-64 libz-mingw-w64-dev zip
  local build=build/package-windows
  cmake -S . -B "$build" --no-warn-unused-cli \
    -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$build" -j"$jobs" --target Vendle Lirrup >/dev/null

  local name=Vendle-Lirrup-$version-$commit-windows-x64
  local stage=$root/$build/stage
  rm -rf "$stage"
  mkdir -p "$stage/$name"
  cp "$build/Vendle/Vendle.exe" "$build/Lirrup/Lirrup.exe" "$stage/$name/"
  x86_64-w64-mingw32-strip --strip-unneeded "$stage/$name/Vendle.exe" "$stage/$name/Lirrup.exe"
  sed 's/$/\r/' packaging/README.txt >"$stage/$name/README.txt"
  sed 's/$/\r/' LICENSE >"$stage/$name/LICENSE.txt"
  check_file_list "$stage" "$name/Vendle.exe" "$name/Lirrup.exe" "$name/README.txt" \
    "$name/LICENSE.txt"

  local zip=dist/$name.zip
  rm -f dist/Vendle-Lirrup-*-windows-x64.zip
  (cd "$stage" && zip -q -X -r "$root/$zip" "$name")
  echo "$zip"
}

for kind in "${kinds[@]}"; do
  "make_$kind"
done

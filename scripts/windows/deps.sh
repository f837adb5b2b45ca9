#!/usr/bin/env bash
# Builds SDL2 and libpng for Windows from Debian's own source packages, with the MinGW-w64
# compilers, into a cache folder; a later run finds them there and builds nothing.
# Usage: scripts/windows/deps.sh DEPS_DIR   (installs into DEPS_DIR/prefix)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
deps="$(mkdir -p "${1:?usage: $0 DEPS_DIR}" && cd "$1" && pwd)"
jobs="${TWOSETS_JOBS:-$(nproc)}"
toolchain="$root/cmake/toolchains/mingw-w64-x86_64.cmake"
packages=(libsdl2 libpng1.6)
prefix="$deps/prefix"
stamp="$prefix/.built"

# The stamp names the source versions and the toolchain it was built with.
wanted="$(printf '%s\n' "${packages[@]}"; sha256sum "$toolchain" "$0" | cut -d' ' -f1)"
if [[ -f "$stamp" && "$(cat "$stamp")" == "$wanted" ]]; then
  exit 0
fi

# Debian's source packages, from the mirrors and suites this machine already uses for binaries,
# and as a fallback from the same mirrors' stable and unstable suites: a mirror's pool may lack a
# suite's newest source (its index names a version whose files are not there yet, as after a
# point release). apt works on a private sources list, package lists and cache, so the machine's
# own stay alone.
apt="$deps/apt"
mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/sources.list.d"
targets="$(apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' \
  'Created-By: Packages' | sort -u)"
ownSuites=" $(awk '{ print $2 }' <<<"$targets" | sort -u | tr '\n' ' ')"
{
  awk 'NF == 3 { print "deb-src " $1 " " $2 " " $3 }' <<<"$targets"
  awk 'NF == 3 && $1 ~ /\/debian\/?$/ { print $1 }' <<<"$targets" | sort -u |
    while read -r uri; do
      for suite in stable unstable; do
        [[ "$ownSuites" == *" $suite "* ]] || echo "deb-src $uri $suite main"
      done
    done
} >"$apt/sources.list"
if [[ ! -s "$apt/sources.list" ]]; then
  echo "$0: apt knows no Debian mirror to take the source packages from" >&2
  exit 1
fi
aptOptions=(-o "Dir::Etc::sourcelist=$apt/sources.list" -o "Dir::Etc::sourceparts=$apt/sources.list.d"
  -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o "Debug::NoLocking=1"
  -o "APT::Sandbox::User=$(id -un)" -o "Acquire::Retries=5")
# sid's Release file may be past its valid-until date on a mirror that is a snapshot.
aptOptions+=(-o "Acquire::Check-Valid-Until=false")
echo "Fetching the source packages: ${packages[*]}"
apt-get "${aptOptions[@]}" update -qq
src="$deps/src"
rm -rf "$src" "$prefix"
mkdir -p "$src"
# The versions of a source package: this machine's suites' first, then the fallback's, each
# newest first ("apt-cache madison" names the suite of each).
versions() {
  apt-cache "${aptOptions[@]}" madison "$1" | awk -F' *[|] *' -v own="$ownSuites" '
    $3 ~ / Sources$/ { split($3, where, " "); sub("/.*", "", where[2])
      print (index(own, " " where[2] " ") ? 0 : 1), $2 }' |
    sort -k1,1n -k2,2Vr | awk '!seen[$2]++ { print $2 }'
}
for package in "${packages[@]}"; do
  fetched=""
  for version in $(versions "$package"); do
    if (cd "$src" && apt-get "${aptOptions[@]}" source -qq "$package=$version" >/dev/null 2>&1); then
      fetched="$version"
      break
    fi
    rm -f "$src/${package}_"*  # what a failed fetch left
  done
  [[ -n "$fetched" ]] || { echo "$0: no version of $package could be fetched" >&2; exit 1; }
  echo "  $package $fetched"
done

sdl="$(find "$src" -maxdepth 1 -type d -name 'libsdl2-*' | head -n1)"
png="$(find "$src" -maxdepth 1 -type d -name 'libpng1.6-*' | head -n1)"
[[ -n "$sdl" && -n "$png" ]] || { echo "$0: a source package did not unpack" >&2; exit 1; }

cross=(-G "Unix Makefiles" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release
  -DCMAKE_INSTALL_PREFIX="$prefix" -DTWOSETS_WINDOWS_DEPS="$prefix")

echo "Building SDL2 for Windows ($(basename "$sdl"))"
cmake -S "$sdl" -B "$deps/build/sdl2" "${cross[@]}" -DSDL_SHARED=OFF -DSDL_STATIC=ON \
  -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=OFF >/dev/null
cmake --build "$deps/build/sdl2" -j"$jobs" >/dev/null
cmake --install "$deps/build/sdl2" >/dev/null

echo "Building libpng for Windows ($(basename "$png"))"
cmake -S "$png" -B "$deps/build/libpng" "${cross[@]}" -DPNG_SHARED=OFF -DPNG_STATIC=ON \
  -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DSKIP_INSTALL_PROGRAMS=ON >/dev/null
cmake --build "$deps/build/libpng" -j"$jobs" >/dev/null
cmake --install "$deps/build/libpng" >/dev/null

# The licences that travel with the programs that carry these libraries.
install -D -m 644 "$png/LICENSE" "$prefix/share/licenses/libpng/LICENSE"

rm -rf "$deps/build"
printf '%s\n' "$wanted" >"$stamp"

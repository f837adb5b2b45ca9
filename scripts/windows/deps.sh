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

# Debian's source packages, from the mirrors and suites this machine already uses for binaries.
# apt works on a private sources list, package lists and cache, so the machine's own stay alone.
apt="$deps/apt"
mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/sources.list.d"
apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' 'Created-By: Packages' |
  sort -u | awk '{ print "deb-src " $1 " " $2 " " $3 }' >"$apt/sources.list"
if [[ ! -s "$apt/sources.list" ]]; then
  echo "$0: apt knows no Debian mirror to take the source packages from" >&2
  exit 1
fi
aptOptions=(-o "Dir::Etc::sourcelist=$apt/sources.list" -o "Dir::Etc::sourceparts=$apt/sources.list.d"
  -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o "Debug::NoLocking=1" -o "APT::Sandbox::User=$(id -un)")
echo "Fetching the source packages: ${packages[*]}"
apt-get "${aptOptions[@]}" update -qq
src="$deps/src"
rm -rf "$src" "$prefix"
mkdir -p "$src"
# The newest version whose files the mirror has: a suite's index can name a newer one than its pool
# holds yet.
for package in "${packages[@]}"; do
  fetched=""
  for version in $(apt-cache "${aptOptions[@]}" showsrc "$package" | sed -n 's/^Version: //p' |
    sort -r -V); do
    if (cd "$src" && apt-get "${aptOptions[@]}" source -qq "$package=$version" >/dev/null 2>&1); then
      fetched="$version"
      break
    fi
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

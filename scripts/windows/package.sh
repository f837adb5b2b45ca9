#!/usr/bin/env bash
# Writes dist/twosets-<version>-windows-x86_64.zip: the cross-built twosets.exe and
# twosets-replay.exe (static: no DLL beside them), README.txt, LICENSE and the licences of the
# libraries inside them. The version is the one CMake's project() gives.
# Usage: scripts/windows/package.sh [BUILD_DIR]   (default: build-windows)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build-windows}"
"$root/scripts/windows/build.sh" "$build"
build="$(cd "$build" && pwd)"

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")"
if [[ -z "$version" ]]; then
  echo "$0: the project states no version (project(... VERSION ...)); naming it unversioned" >&2
  version=unversioned
fi
name="twosets-$version-windows-x86_64"

dist="$root/dist"
mkdir -p "$dist"
stage="$(mktemp -d "$dist/.stage.XXXXXX")"
trap 'rm -rf "$stage"' EXIT
folder="$stage/$name"
mkdir -p "$folder/licenses"
cp "$build/bin/twosets.exe" "$build/bin/twosets-replay.exe" "$folder/"
x86_64-w64-mingw32-strip "$folder/twosets.exe" "$folder/twosets-replay.exe"
# Windows' own editors want CR LF line ends.
crlf() { sed 's/\r*$/\r/' "$1" >"$2"; }
sed "s/@VERSION@/$version/" "$root/scripts/windows/README.txt" >"$stage/README.txt"
crlf "$stage/README.txt" "$folder/README.txt"
if [[ -f "$root/LICENSE" ]]; then
  crlf "$root/LICENSE" "$folder/LICENSE"
else
  echo "$0: there is no LICENSE yet; the zip goes without it" >&2
fi
# The 8 x 8 font's origin and licence, which both programs carry.
if [[ -f "$root/THIRD_PARTY_NOTICES.md" ]]; then
  crlf "$root/THIRD_PARTY_NOTICES.md" "$folder/THIRD_PARTY_NOTICES.txt"
fi
prefix="$build/deps/prefix"
crlf "$prefix/share/licenses/SDL2/LICENSE.txt" "$folder/licenses/SDL2.txt"
crlf "$prefix/share/licenses/libpng/LICENSE" "$folder/licenses/libpng.txt"
crlf /usr/share/doc/libz-mingw-w64-dev/copyright "$folder/licenses/zlib.txt"
crlf /usr/share/doc/mingw-w64-x86-64-dev/copyright "$folder/licenses/mingw-w64-runtime.txt"

# Written beside its final name and renamed, so that a failure leaves an earlier zip as it was.
(cd "$stage" && cmake -E tar cf "$stage/$name.zip" --format=zip "$name")
mv -f "$stage/$name.zip" "$dist/$name.zip"
echo "$dist/$name.zip"

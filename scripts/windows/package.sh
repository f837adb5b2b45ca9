#!/usr/bin/env bash
# Writes dist/twosets-<version>-windows-x86_64.zip: the cross-built twosets.exe and
# twosets-replay.exe (static: no DLL beside them), README.txt, LICENSE and the licences of the
# libraries inside them; and beside it twosets-<version>-windows-x86_64-setup.exe, an installer
# of the same files (installer.nsi). The version is the one CMake's project() gives. Both are the
# same bytes from any clone of the same commit: every file dated as that commit (or
# SOURCE_DATE_EPOCH), in one order, with no owner.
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
# strip writes the time into the PE header, unless SOURCE_DATE_EPOCH names one: none, as the linker.
SOURCE_DATE_EPOCH=0 x86_64-w64-mingw32-strip "$folder/twosets.exe" "$folder/twosets-replay.exe"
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

epoch="${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct 2>/dev/null || true)}"
[[ -n "$epoch" ]] || epoch=315532800  # no history to date it by: 1980, the zip format's first day
find "$folder" -type d -exec chmod 755 {} +
find "$folder" -type f -exec chmod 644 {} +
find "$folder" -exec touch -d "@$epoch" {} +
# The files one by one, in a fixed order; -X keeps no owner, and a zip's times are local ones.
files=()
while IFS= read -r file; do files+=("$file"); done < <(cd "$folder" && find . -type f |
  sed 's|^\./||' | LC_ALL=C sort)
(cd "$stage" && printf '%s\n' "${files[@]/#/$name/}" | TZ=UTC zip -q -X -D -@ "$stage/$name.zip")

# The installer: its two macros name each file it installs and removes.
{
  echo '!macro InstallFiles'
  previous=""
  for file in "${files[@]}"; do
    dir="$(dirname "$file")"
    if [[ "$dir" != "$previous" ]]; then
      [[ "$dir" == . ]] && echo '  SetOutPath "$INSTDIR"' || echo "  SetOutPath \"\$INSTDIR\\${dir//\//\\}\""
      previous="$dir"
    fi
    echo "  File \"$folder/$file\""
  done
  echo '!macroend'
  echo '!macro RemoveFiles'
  for file in "${files[@]}"; do echo "  Delete \"\$INSTDIR\\${file//\//\\}\""; done
  (cd "$folder" && find . -mindepth 1 -type d | sed 's|^\./||' | LC_ALL=C sort -r) |
    while IFS= read -r dir; do echo "  RMDir \"\$INSTDIR\\${dir//\//\\}\""; done
  echo '!macroend'
} >"$stage/files.nsh"
copyright="$(grep -m1 '^Copyright' "$root/LICENSE" 2>/dev/null || echo "Copyright the TwoSets developers")"
holder="$(sed -E 's/^Copyright \([cC]\) [0-9, -]+ //' <<<"$copyright")"
version4="$(sed -E 's/^([0-9]+)\.([0-9]+)\.([0-9]+).*/\1.\2.\3.0/;t;s/.*/0.0.0.0/' <<<"$version")"
setup="$name-setup.exe"
makensis -V2 -NOCD -DVERSION="$version" -DVERSION4="$version4" \
  -DFILES="$stage/files.nsh" -DOUTFILE="$stage/$setup" -DSIZE_KB="$(du -s -k --apparent-size "$folder" | cut -f1)" \
  -DICON="$build/src/devices/sdl/twosets_resources/twosets.ico" -DCOPYRIGHT="$copyright" -DHOLDER="$holder" \
  "$root/scripts/windows/installer.nsi" >/dev/null

# Written beside their final names and renamed, so that a failure leaves earlier ones as they were.
mv -f "$stage/$name.zip" "$dist/$name.zip"
mv -f "$stage/$setup" "$dist/$setup"
echo "$dist/$setup"
echo "$dist/$name.zip"  # last: scripts/test.sh tests the zip

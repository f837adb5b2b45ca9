#!/usr/bin/env bash
# Builds the browser version with Debian's Emscripten into build-web/ and puts the page's files
# into web/dist/, ready for any static web server: index.html, the loader and the program, and the
# player's (which the page loads only to play a session), under names that carry their content's
# hash, the service worker, the manifest and its icons.
# Usage: web/build.sh   (TWOSETS_WEB_BUILD=DIR builds elsewhere, TWOSETS_WEB_DIST=DIR puts the page
# there)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TWOSETS_WEB_BUILD:-$root/build-web}"
dist="${TWOSETS_WEB_DIST:-$root/web/dist}"

# Debian's packages when a tool is missing (a node from elsewhere may bring its own npm).
if ! command -v em++ >/dev/null || ! command -v node >/dev/null ||
  ! command -v rsvg-convert >/dev/null; then
  "$root/scripts/install-deps.sh" web
fi
# Debian's Emscripten finds its JavaScript optimiser's modules only through NODE_PATH.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
# emcmake names the command it runs on standard error: shown only when configuring fails.
log="$(mktemp)"
if ! emcmake cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=MinSizeRel >"$log" 2>&1; then
  cat "$log" >&2
  rm -f "$log"
  exit 1
fi
rm -f "$log"
cmake --build "$build" --target twosets twosets-player -j"$(nproc)"

# A new build lands in a folder beside dist and replaces it by renames, so a failed build leaves
# the last page whole.
mkdir -p "$(dirname "$dist")"
next="$(mktemp -d "$(dirname "$dist")/.dist.XXXXXX")"
trap 'rm -rf "$next"' EXIT
hashed() { # FILE STEM EXT: copies FILE in as STEM.HASH.EXT and prints that name
  local name="$2.$(sha256sum "$1" | cut -c 1-12).$3"
  cp "$1" "$next/$name"
  echo "$name"
}
js="$(hashed "$build/src/devices/browser/twosets.js" twosets js)"
wasm="$(hashed "$build/src/devices/browser/twosets.wasm" twosets wasm)"
player_js="$(hashed "$build/src/devices/browser/twosets-player.js" twosets-player js)"
player_wasm="$(hashed "$build/src/devices/browser/twosets-player.wasm" twosets-player wasm)"
sed -e "s/@TWOSETS_JS@/$js/g" -e "s/@TWOSETS_WASM@/$wasm/g" -e "s/@TWOSETS_PLAYER_JS@/$player_js/g" \
  -e "s/@TWOSETS_PLAYER_WASM@/$player_wasm/g" "$root/web/index.html" >"$next/index.html"
cp "$root/web/manifest.webmanifest" "$next/"
icon="$root/data/icons/twosets.svg"
for size in 192 512; do
  rsvg-convert -w "$size" -h "$size" -o "$next/icon-$size.png" "$icon"
done
rsvg-convert -w 32 -h 32 -o "$next/favicon.png" "$icon"
# The worker's cache is named after every other file's content.
files=(index.html "$js" "$wasm" "$player_js" "$player_wasm" manifest.webmanifest icon-192.png icon-512.png favicon.png)
version="$(cd "$next" && cat "${files[@]}" | sha256sum | cut -c 1-12)"
list="$(printf '"./", '; printf '"%s", ' "${files[@]}" | sed 's/, $//')"
sed -e "s/@TWOSETS_VERSION@/$version/" -e "s|@TWOSETS_FILES@|[$list]|" "$root/web/sw.js" >"$next/sw.js"
chmod 755 "$next"
rm -rf "$dist.old"
if [[ -d "$dist" ]]; then mv "$dist" "$dist.old"; fi
mv "$next" "$dist"
rm -rf "$dist.old"
echo "built: $(cd "$dist" && ls | tr '\n' ' ')in $dist"

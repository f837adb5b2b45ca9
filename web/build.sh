#!/usr/bin/env bash
# Builds the browser version with Debian's Emscripten into build-web/ and puts the page's files
# (index.html, twosets.js, twosets.wasm) into web/dist/, ready for any static web server.
# Usage: web/build.sh   (TWOSETS_WEB_BUILD=DIR builds elsewhere)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TWOSETS_WEB_BUILD:-$root/build-web}"
dist="$root/web/dist"

# Debian's packages when a tool is missing (a node from elsewhere may bring its own npm).
if ! command -v em++ >/dev/null || ! command -v node >/dev/null; then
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
cmake --build "$build" --target twosets -j"$(nproc)"

mkdir -p "$dist"
rm -f "$dist"/*
cp "$root/web/index.html" "$build/src/devices/browser/twosets.js" \
  "$build/src/devices/browser/twosets.wasm" "$dist/"
echo "built: $(cd "$dist" && ls | tr '\n' ' ')in $dist"

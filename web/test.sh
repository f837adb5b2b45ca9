#!/usr/bin/env bash
# The browser test: builds the page and twosets-replay, serves the page on a free port of
# 127.0.0.1, and drives it in headless Chromium against the replay's screens; then the smoke test
# in Firefox ESR.
# Usage: web/test.sh   (TWOSETS_NATIVE_BUILD=DIR: where twosets-replay is built, default build/;
#   TWOSETS_WEB_DIST=DIR: tests the page already built there, for example by another release's
#   Emscripten, instead of building web/dist)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
web="$root/web"
native="${TWOSETS_NATIVE_BUILD:-$root/build}"
artifacts="${TWOSETS_ARTIFACTS:-$root/build-web/test-artifacts}"

# Debian's packages when a tool is missing: Emscripten, Chromium, Firefox ESR, Xvfb, xdotool,
# ImageMagick, Node.js and npm among them.
for tool in chromium firefox-esr em++ npm rsvg-convert Xvfb xdotool import; do
  if ! command -v "$tool" >/dev/null; then
    "$root/scripts/install-deps.sh" test
    break
  fi
done
if [[ -n "${TWOSETS_WEB_DIST:-}" ]]; then
  dist="$TWOSETS_WEB_DIST"
  [[ -f "$dist/index.html" ]] || { echo "web/test.sh: no page in $dist" >&2; exit 1; }
else
  dist="$web/dist"
  "$web/build.sh"
fi
if [[ ! -f "$native/CMakeCache.txt" ]]; then
  cmake -S "$root" -B "$native" >/dev/null
fi
cmake --build "$native" --target twosets-replay -j"$(nproc)" >/dev/null
replay="$native/tools/replay/twosets-replay"

# playwright-core and axe-core only: the browser is Debian's, never a download.
if [[ ! -f "$web/node_modules/playwright-core/package.json" || ! -f "$web/node_modules/axe-core/package.json" ||
  "$web/package-lock.json" -nt "$web/node_modules/.package-lock.json" ]]; then
  (cd "$web" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 timeout 300 npm ci --no-audit --no-fund --loglevel=error)
fi

rm -rf "$artifacts"
source "$web/local_server.sh"
work="$(mktemp -d)"
cleanup() {
  stop_local_server
  rm -rf "$work"
}
trap cleanup EXIT
trap "exit 1" INT TERM

start_local_server "$dist" "$work/server.log"

cd "$web"
TWOSETS_URL="http://127.0.0.1:$local_server_port/" TWOSETS_DIST="$dist" TWOSETS_REPLAY="$replay" \
  TWOSETS_ARTIFACTS="$artifacts" timeout 1800 node --test --test-concurrency=1 test/page.test.mjs
timeout 900 test/firefox.sh "http://127.0.0.1:$local_server_port/" "$replay" "$artifacts"

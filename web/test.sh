#!/usr/bin/env bash
# The browser test: builds the page and twosets-replay, serves the page on a free port of
# 127.0.0.1, and drives it in headless Chromium against the replay's screens.
# Usage: web/test.sh   (TWOSETS_NATIVE_BUILD=DIR: where twosets-replay is built, default build/)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
web="$root/web"
native="${TWOSETS_NATIVE_BUILD:-$root/build}"
artifacts="${TWOSETS_ARTIFACTS:-$root/build-web/test-artifacts}"

# Debian's packages when a tool is missing: Emscripten, Chromium, Node.js and npm among them.
if ! command -v chromium >/dev/null || ! command -v em++ >/dev/null || ! command -v npm >/dev/null; then
  "$root/scripts/install-deps.sh" test
fi
"$web/build.sh"
if [[ ! -f "$native/CMakeCache.txt" ]]; then
  cmake -S "$root" -B "$native" >/dev/null
fi
cmake --build "$native" --target twosets-replay -j"$(nproc)" >/dev/null
replay="$native/tools/replay/twosets-replay"

# playwright-core only: the browser is Debian's, never a download.
if [[ ! -f "$web/node_modules/playwright-core/package.json" ||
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

# The screens the same actions give on the virtual device, one folder per session.
printf '%s\n' 'click 100 100' rclick 'click 200 150' 'click 300 50' 'click 100 225' rclick \
  enter enter enter enter >"$work/example.txt"
printf '%s\n' 'click 320 240' rclick 'click 400 300' rclick 'type Hi!' backspace enter break \
  >"$work/keys.txt"
"$replay" "$work/example.txt" --out "$work/expected/example" >/dev/null
"$replay" "$work/keys.txt" --out "$work/expected/keys" >/dev/null || [[ $? == 255 ]]

start_local_server "$web/dist" "$work/server.log"

cd "$web"
TWOSETS_URL="http://127.0.0.1:$local_server_port/" TWOSETS_EXPECTED="$work/expected" \
  TWOSETS_ARTIFACTS="$artifacts" timeout 300 node --test test/page.test.mjs

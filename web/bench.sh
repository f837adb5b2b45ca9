#!/usr/bin/env bash
# The browser benchmark: builds the page, serves it on a free port of 127.0.0.1 and prints what
# it loads (gzipped), its time to ready and its idle CPU and memory in headless Chromium.
# Usage: web/bench.sh   (TWOSETS_BENCH_LOADS, TWOSETS_BENCH_IDLE_SECONDS change the counts)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
web="$root/web"

# Debian's packages when a tool is missing: Emscripten, Chromium, Node.js and npm among them.
if ! command -v chromium >/dev/null || ! command -v em++ >/dev/null || ! command -v npm >/dev/null; then
  "$root/scripts/install-deps.sh" bench
fi
"$web/build.sh" >/dev/null
if [[ ! -f "$web/node_modules/playwright-core/package.json" || ! -f "$web/node_modules/axe-core/package.json" ||
  "$web/package-lock.json" -nt "$web/node_modules/.package-lock.json" ]]; then
  (cd "$web" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 timeout 300 npm ci --no-audit --no-fund --loglevel=error)
fi

source "$web/local_server.sh"
log="$(mktemp)"
cleanup() {
  stop_local_server
  rm -f "$log"
}
trap cleanup EXIT
start_local_server "$web/dist" "$log"
cd "$web"
timeout 300 node bench.mjs "http://127.0.0.1:$local_server_port/"

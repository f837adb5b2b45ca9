#!/usr/bin/env bash
# Builds the browser version and serves web/dist on 127.0.0.1, on the given port or a free one.
# Usage: web/serve.sh [PORT]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/web/build.sh"
port="${1:-$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')}"
echo "TwoSets: http://127.0.0.1:$port/   (Ctrl+C stops the server)"
cd "$root/web/dist"
exec python3 -m http.server "$port" --bind 127.0.0.1

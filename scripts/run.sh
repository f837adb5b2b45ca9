#!/usr/bin/env bash
# Installs what is missing, builds TwoSets in release mode and starts it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh" run
cmake -S "$root" -B "$root/build-release" -DCMAKE_BUILD_TYPE=Release -DTWOSETS_TESTS=OFF >/dev/null
cmake --build "$root/build-release" -j"$(nproc)" --target twosets
exec "$root/build-release/src/devices/sdl/twosets"

#!/usr/bin/env bash
# Checks for what building needs (installing it on Debian and Ubuntu), builds TwoSets in release
# mode (the CMake preset "release", in build-release/) and starts it; arguments go to twosets.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh" run
cmake -S "$root" --preset release >/dev/null
# Everything the install rules name, so that `cmake --install build-release` works afterwards.
cmake --build "$root/build-release" -j"$(nproc 2>/dev/null || sysctl -n hw.ncpu)"
exec "$root/build-release/src/devices/sdl/twosets" "$@"

#!/usr/bin/env bash
# Cross-builds twosets.exe and twosets-replay.exe for 64-bit Windows on this Linux machine: SDL2 and
# libpng from Debian's source packages (built once, cached in BUILD_DIR/deps), zlib from Debian's
# MinGW-w64 package, everything linked statically.
# Usage: scripts/windows/build.sh [BUILD_DIR]   (default: build-windows; programs in BUILD_DIR/bin)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build-windows}"
jobs="${TWOSETS_JOBS:-$(nproc)}"
"$root/scripts/install-deps.sh" windows

mkdir -p "$build"
build="$(cd "$build" && pwd)"
"$root/scripts/windows/deps.sh" "$build/deps"

cmake -S "$root" --preset windows -B "$build" -DTWOSETS_WINDOWS_DEPS="$build/deps/prefix" \
  -DCMAKE_RUNTIME_OUTPUT_DIRECTORY="$build/bin" >/dev/null
cmake --build "$build" -j"$jobs" --target twosets twosets-replay

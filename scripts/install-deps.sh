#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing TwoSets need, if any is missing.
# Usage: scripts/install-deps.sh [run|test|bench|web]   (default: test)
set -euo pipefail

purpose="${1:-test}"
packages=(cmake g++ make pkg-config libsdl2-dev libsdl2-gfx-dev libpng-dev)
case "$purpose" in
  run) ;;
  test | bench)
    packages+=(libgtest-dev libgmock-dev googletest clang libclang-rt-14-dev xvfb xdotool
      imagemagick x11-utils libx11-dev libxtst-dev openbox clang-format emscripten chromium)
    [[ "$purpose" == bench ]] && packages+=(libbenchmark-dev)
    ;;
  web) packages+=(emscripten python3) ;;
  *) echo "usage: $0 [run|test|bench|web]" >&2; exit 2 ;;
esac

# Node.js and npm may come from Debian or from elsewhere; only a missing command asks for them.
if [[ "$purpose" != run ]] && ! command -v npm >/dev/null; then
  packages+=(nodejs npm)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if ((${#missing[@]} == 0)); then
  exit 0
fi

sudo=()
if [[ "$(id -u)" != 0 ]]; then
  sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"

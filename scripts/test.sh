#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: the unit and whole-program tests,
# the end-to-end tests in a private X server, the Debian package's test, the same again under
# AddressSanitizer and UndefinedBehaviorSanitizer, the fuzz smoke, the browser test, the format
# check, and the Windows zip under Wine.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"
"$root/scripts/install-deps.sh" test

step() { printf '\n=== %s\n' "$*"; }

step "format check"
mapfile -t sources < <(cd "$root" && git ls-files '*.h' '*.cpp' 2>/dev/null || find src tests tools bench fuzz -name '*.h' -o -name '*.cpp')
(cd "$root" && clang-format --dry-run -Werror "${sources[@]}")

step "build and test"
cmake -S "$root" --preset dev >/dev/null
cmake --build "$root/build" -j"$jobs"
ctest --test-dir "$root/build" --output-on-failure -j"$jobs"

step "Debian package (tests/package/test.sh)"
if command -v dpkg-deb >/dev/null; then
  "$root/tests/package/test.sh"
else
  echo "skipped: no dpkg here to build a .deb"
fi

step "sanitizer build and test (ASan, UBSan)"
cmake -S "$root" --preset asan >/dev/null
cmake --build "$root/build-asan" -j"$jobs"
ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --test-dir "$root/build-asan" --output-on-failure -j"$jobs"

if [[ -x "$root/scripts/fuzz.sh" ]]; then
  step "fuzz corpus and smoke"
  "$root/scripts/fuzz.sh" --smoke
fi

if [[ -x "$root/web/test.sh" ]]; then
  step "browser test"
  "$root/web/test.sh"
fi

step "Windows zip under Wine"
if command -v apt-get >/dev/null && command -v dpkg >/dev/null; then
  # The zip as it ships: package.sh names it on its last line.
  windowsZip="$("$root/scripts/package.sh" windows | tail -n1)"
  "$root/tests/windows/test.sh" --zip "$windowsZip"
else
  echo "skipped: the Windows build takes SDL2 and libpng from Debian's source packages"
fi

#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: the unit and whole-program tests,
# the end-to-end tests in a private X server, the Debian package's test, the same again under
# AddressSanitizer and UndefinedBehaviorSanitizer, the fuzz smoke, the browser test, the format
# check, the Windows zip under Wine, a build with shared libraries, and the whole suite again in
# clean roots of Debian 13 and sid (scripts/in-release.sh). A failed step does not stop the steps that do not need
# it; the run ends with a summary of every step and exits non-zero when one failed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"
"$root/scripts/install-deps.sh" test

# The steps, in order. A step is a function run in a subshell of its own with `set -e`, so its
# first failing command fails it and the script goes on with the next step.
declare -a stepNames=() stepResults=() stepNotes=() stepSeconds=()

# run_step NAME FUNCTION [NEEDED_STEP...]: runs FUNCTION unless a step it needs did not pass.
run_step() {
  local name="$1" fn="$2" needed result note="" start rc
  shift 2
  for needed in "$@"; do
    if [[ "$(step_result "$needed")" != passed ]]; then
      leave_out "$name" "needs \"$needed\", which did not pass"
      return 0
    fi
  done
  printf '\n=== %s\n' "$name"
  start=$SECONDS
  set +e
  (
    set -euo pipefail
    "$fn"
  )
  rc=$?
  set -e
  result=passed
  if ((rc != 0)); then
    result=failed
    note="exit code $rc"
  fi
  record_step "$name" "$result" "$note" $((SECONDS - start))
}

# leave_out NAME REASON: a step that cannot run here.
leave_out() {
  printf '\n=== %s\nleft out: %s\n' "$1" "$2"
  record_step "$1" "left out" "$2" ""
}

record_step() {
  stepNames+=("$1")
  stepResults+=("$2")
  stepNotes+=("$3")
  stepSeconds+=("$4")
}

step_result() {
  local i
  for i in "${!stepNames[@]}"; do
    if [[ "${stepNames[$i]}" == "$1" ]]; then
      printf '%s' "${stepResults[$i]}"
      return
    fi
  done
  printf 'not run'
}

# The code is written so that clang-format 14 to 21 (Debian 12 to sid) give it alike; a construct
# they format differently is written another way (a lambda in a variable, a member pointer's alias).
format_check() {
  local sources
  mapfile -t sources < <(cd "$root" && git ls-files '*.h' '*.cpp' 2>/dev/null || find src tests tools bench fuzz -name '*.h' -o -name '*.cpp')
  cd "$root"
  clang-format --dry-run -Werror "${sources[@]}"
}

build_and_test() {
  cmake -S "$root" --preset dev >/dev/null
  cmake --build "$root/build" -j"$jobs"
  ctest --test-dir "$root/build" --output-on-failure -j"$jobs"
}

package_test() {
  "$root/tests/package/test.sh"
}

sanitizer_build_and_test() {
  cmake -S "$root" --preset asan >/dev/null
  cmake --build "$root/build-asan" -j"$jobs"
  ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    ctest --test-dir "$root/build-asan" --output-on-failure -j"$jobs"
}

fuzz_smoke() {
  "$root/scripts/fuzz.sh" --smoke
}

browser_test() {
  "$root/web/test.sh"
}

# A distributor's build: shared libraries asked for (as Fedora's %cmake does), installed into a
# staging folder, where both programs must start and replay.
distributor_build() {
  local build="$root/build-shared" stage="$root/build-shared/stage"
  cmake -S "$root" -B "$build" -DBUILD_SHARED_LIBS=ON -DTWOSETS_TESTS=OFF -DTWOSETS_WERROR=ON \
    -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
  cmake --build "$build" -j"$jobs"
  rm -rf "$stage"
  DESTDIR="$stage" cmake --install "$build" >/dev/null
  "$stage/usr/bin/twosets" --version
  "$stage/usr/bin/twosets-replay" --version
  "$stage/usr/bin/twosets-replay" "$root/tests/replay/data/basic.txt" --out "$stage/replay" >/dev/null
  diff -u "$root/tests/replay/data/basic.report.txt" "$stage/replay/report.txt"
}

# Two clones of this commit in folders of different names build the same .debs, byte for byte.
reproducible_debs() {
  local work clone sums=()
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' RETURN
  for clone in one another-clone; do
    git clone --quiet "$root" "$work/$clone"
    git -C "$work/$clone" checkout --quiet --detach "$(git -C "$root" rev-parse HEAD)"
    "$work/$clone/scripts/package.sh" deb >/dev/null
    sums+=("$(cd "$work/$clone/dist" && sha256sum -- *.deb)")
  done
  printf '%s\n' "${sums[0]}"
  [[ "${sums[0]}" == "${sums[1]}" ]] || { printf 'the other clone:\n%s\n' "${sums[1]}"; return 1; }
}

# The same suite in clean roots of Debian 13 and sid (whose SDL is sdl2-compat over SDL 3), each
# from a fresh clone of this commit (scripts/in-release.sh), side by side; each root's whole
# output goes to build-releases/SUITE.log, its summary here.
release_suites() {
  local logs="$root/build-releases" suite pids=() failed=0 i
  local suites=(trixie sid)
  "$root/scripts/install-deps.sh" release
  mkdir -p "$logs"
  for suite in "${suites[@]}"; do
    "$root/scripts/in-release.sh" "$suite" sh -c 'scripts/install-deps.sh test && scripts/test.sh' \
      >"$logs/$suite.log" 2>&1 &
    pids+=($!)
  done
  for i in "${!suites[@]}"; do
    if wait "${pids[$i]}"; then
      printf '%s: passed\n' "${suites[$i]}"
    else
      printf '%s: FAILED (the whole output in %s)\n' "${suites[$i]}" "$logs/${suites[$i]}.log"
      failed=1
      # Which tests failed, so that CI's own output names them.
      sed -n '/^The following tests FAILED/,/^Errors while running CTest/p' "$logs/${suites[$i]}.log"
    fi
    sed -n '/^=== summary/,$p' "$logs/${suites[$i]}.log"
  done
  return "$failed"
}

windows_test() {
  local windowsZip
  # The zip as it ships: package.sh names it on its last line.
  windowsZip="$("$root/scripts/package.sh" windows | tail -n1)"
  "$root/tests/windows/test.sh" --zip "$windowsZip"
}

run_step "format check" format_check
run_step "build and test" build_and_test
if command -v dpkg-deb >/dev/null; then
  run_step "Debian package (tests/package/test.sh)" package_test
else
  leave_out "Debian package (tests/package/test.sh)" "no dpkg here to build a .deb"
fi
run_step "sanitizer build and test (ASan, UBSan)" sanitizer_build_and_test
if [[ -x "$root/scripts/fuzz.sh" ]]; then
  run_step "fuzz corpus and smoke" fuzz_smoke
else
  leave_out "fuzz corpus and smoke" "no scripts/fuzz.sh"
fi
if [[ -x "$root/web/test.sh" ]]; then
  run_step "browser test" browser_test
else
  leave_out "browser test" "no web/test.sh"
fi
if command -v apt-get >/dev/null && command -v dpkg >/dev/null; then
  run_step "Windows zip under Wine" windows_test
else
  leave_out "Windows zip under Wine" "the Windows build takes SDL2 and libpng from Debian's source packages (no apt-get and dpkg here)"
fi

if command -v dpkg-deb >/dev/null && git -C "$root" rev-parse HEAD >/dev/null 2>&1; then
  run_step "reproducible .debs (two clones, the same bytes)" reproducible_debs
else
  leave_out "reproducible .debs (two clones, the same bytes)" "needs dpkg and a git checkout"
fi
# Each clone builds its own SDL2 and libpng: a few minutes, once, in the machine's own release.
if [[ -n "${TWOSETS_IN_RELEASE:-}" ]]; then
  leave_out "reproducible Windows zip and installer (two clones, the same bytes)" \
    "the machine's own release checks it"
elif git -C "$root" rev-parse HEAD >/dev/null 2>&1; then
  run_step "reproducible Windows zip and installer (two clones, the same bytes)" \
    "$root/tests/windows/reproducible.sh" "Windows zip under Wine"
else
  leave_out "reproducible Windows zip and installer (two clones, the same bytes)" "needs a git checkout"
fi
run_step "distributor's build (BUILD_SHARED_LIBS=ON, installed)" distributor_build
# Roots of other releases need root (debootstrap, chroot); inside one, the suite is that release's.
releases="Debian 13 and sid: the suite in clean roots"
if [[ -n "${TWOSETS_IN_RELEASE:-}" ]]; then
  leave_out "$releases" "this is a $TWOSETS_IN_RELEASE root"
elif [[ "${TWOSETS_RELEASES:-}" == 0 ]]; then
  # A developer's quick run; CI runs them.
  leave_out "$releases" "TWOSETS_RELEASES=0 (they add about 16 to 30 minutes)"
elif [[ "$(id -u)" != 0 ]] && ! sudo -n true 2>/dev/null; then
  leave_out "$releases" "needs root or sudo without a password"
elif ! command -v apt-get >/dev/null; then
  leave_out "$releases" "debootstrap's roots are made on Debian"
else
  run_step "$releases" release_suites
fi

# The summary: every step, what became of it and how long it took.
failures=0
printf '\n=== summary\n'
for i in "${!stepNames[@]}"; do
  seconds="${stepSeconds[$i]:+${stepSeconds[$i]} s}"
  line="$(printf '%-9s %-45s %7s' "${stepResults[$i]}" "${stepNames[$i]}" "${seconds:--}")"
  [[ -n "${stepNotes[$i]}" ]] && line+="  (${stepNotes[$i]})"
  printf '%s\n' "$line"
  [[ "${stepResults[$i]}" == failed ]] && failures=$((failures + 1))
done
if ((failures > 0)); then
  printf '%d of %d steps failed\n' "$failures" "${#stepNames[@]}"
  exit 1
fi
printf 'every step that ran passed\n'

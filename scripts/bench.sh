#!/usr/bin/env bash
# Measures TwoSets: a release build in build-bench/, the core's benchmarks (headless), the real
# program under a private Xvfb beside a bare SDL window and Debian's DOS emulator at its prompt,
# and the browser build when it has a benchmark of its own (web/bench.mjs). Prints every figure;
# BENCHMARKS.md keeps them.
# Usage: scripts/bench.sh
# Environment: BENCH_RUNS   runs of each X measurement (default 7)
#              BENCH_BUILD  the build folder (default build-bench/ in the checkout)
#              BENCH_CPUS   a CPU list for taskset, e.g. 0,1: everything measured runs on those
#              BENCH_QUICK  1: short core benchmarks, 3 runs, 1 s idle windows (a smoke test)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BENCH_BUILD:-$root/build-bench}"
runs="${BENCH_RUNS:-7}"
idle=5
core_args=(--benchmark_repetitions=5 --benchmark_report_aggregates_only=true)
if [[ "${BENCH_QUICK:-0}" == 1 ]]; then
  runs=3
  idle=1
  core_args=(--benchmark_min_time=0.05)
fi
pin=()
if [[ -n "${BENCH_CPUS:-}" ]]; then
  pin=(taskset -c "$BENCH_CPUS")
fi

# A measurement that fails is reported and the others still run; the exit code tells at the end.
failed=0
measure() {
  local status=0
  "$@" || status=$?
  if ((status != 0)); then
    echo "(failed with exit code $status)"
    failed=1
  fi
}

"$root/scripts/install-deps.sh" bench

echo "== Building (release) in $build"
cmake -S "$root" --preset bench -B "$build" >/dev/null
cmake --build "$build" -j"$(nproc)" \
  --target twosets twosets-replay twosets-core-bench twosets-xbench twosets-bare-window \
  twosets-replay-bench >/dev/null

echo
echo "== Machine"
echo "cores:  $(nproc)${BENCH_CPUS:+ (measured on CPUs $BENCH_CPUS)}"
echo "CPU:    $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)"
echo "memory: $(awk '/^MemTotal/ { printf "%.1f GiB", $2 / 1048576 }' /proc/meminfo)"
echo "Debian: $(cat /etc/debian_version 2>/dev/null || echo unknown)"
echo "SDL:    $(pkg-config --modversion sdl2 2>/dev/null || echo unknown)"
echo "Xvfb:   $(dpkg-query -W -f='${Version}' xvfb 2>/dev/null || echo unknown)"
echo "load:   $(cut -d ' ' -f 1-3 /proc/loadavg) (1, 5, 15 min)"

echo
echo "== Core, headless (Google Benchmark)"
# The median, least and greatest of the repetitions; mean, deviation and variation left out.
core_bench() {
  "${pin[@]}" "$build/bench/twosets-core-bench" "${core_args[@]}" | grep -v -E '_(mean|stddev|cv) '
}
measure core_bench

echo
echo "== twosets-replay against its PNGs written once"
measure "${pin[@]}" "$build/bench/twosets-replay-bench" "$build/tools/replay/twosets-replay" "$runs"

xbench=("${pin[@]}" "$build/bench/twosets-xbench" --runs "$runs" --idle-seconds "$idle"
  --sweep-seconds "$idle")
echo
echo "== twosets under Xvfb"
measure "${xbench[@]}" --label "twosets"

echo
echo "== The first frame on larger screens"
for screen in 1920x1080 3840x2160; do
  measure "${xbench[@]}" --launch-only --sweep-seconds 0 --screen "$screen" --label "twosets"
done

echo
echo "== The floor: a bare SDL window showing a 640 x 480 framebuffer"
measure "${xbench[@]}" --launch-only --label "bare window, window surface" \
  --program "$build/bench/twosets-bare-window" --arg surface
measure "${xbench[@]}" --launch-only --label "bare window, SDL's default renderer (OpenGL)" \
  --program "$build/bench/twosets-bare-window" --arg renderer

# What the program replaces, measured the same way: the first picture (the prompt), its idle CPU
# and memory. Its configuration goes to a HOME of its own in the build folder.
echo
echo "== For comparison: Debian's DOS emulator at its prompt (dosbox)"
if command -v dosbox >/dev/null; then
  mkdir -p "$build/dosbox-home"
  measure "${xbench[@]}" --any-picture --label "dosbox at its prompt" \
    --program "$(command -v dosbox)" --env "HOME=$build/dosbox-home"
else
  echo "left out: no dosbox here"
fi

if [[ -f "$root/web/bench.mjs" ]]; then
  echo
  echo "== The browser build (web/bench.mjs)"
  cd "$root"
  measure "${pin[@]}" node web/bench.mjs
fi
exit "$failed"

#!/usr/bin/env bash
# Runs the whole CTest suite, the plain and the sanitizer build, again and again on a busy
# machine: first with a processor hog on every core, then pinned to 2 cores (taskset) with a hog
# on each of the two. Reports every test whose verdict was not the same in every run.
#
#   scripts/stress-tests.sh [--loaded N] [--pinned N] [--cores LIST] [--jobs N] [--builds LIST]
#     --loaded N    runs with a hog on every core (default 5)
#     --pinned N    runs pinned to two cores, a hog on each (default 2)
#     --cores LIST  the two cores of the pinned runs, as taskset takes them (default 0,1)
#     --jobs N      tests at once in the loaded runs (default 6; the pinned runs use 2)
#     --builds LIST build folders, comma-separated (default build,build-asan: the dev and asan
#                   presets, configured and built first when the folder is one of those)
#     --out DIR     where each run's ctest output is kept (default build-stress/)
#
# Exits 1 when a test failed in any run, 2 on a usage error. Not part of scripts/test.sh: a run
# of the defaults takes about an hour on a shared 15-core machine.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

loaded=5
pinned=2
cores=0,1
jobs=6
builds=build,build-asan
out="$root/build-stress"
usage() { sed -n '2,15s/^# \{0,1\}//p' "$0"; }
count() { [[ "$2" =~ ^[0-9]+$ ]] || { echo "stress-tests.sh: $1 takes a whole number" >&2; exit 2; }; }
while (($#)); do
  case "$1" in
    --loaded) count "$1" "${2:-}"; loaded="$2"; shift 2 ;;
    --pinned) count "$1" "${2:-}"; pinned="$2"; shift 2 ;;
    --cores) cores="${2:?--cores needs LIST}"; shift 2 ;;
    --jobs) count "$1" "${2:-}"; jobs="$2"; shift 2 ;;
    --builds) builds="${2:?--builds needs LIST}"; shift 2 ;;
    --out) out="${2:?--out needs DIR}"; shift 2 ;;
    -h | --help) usage; exit 0 ;;
    *) echo "stress-tests.sh: unknown argument '$1'" >&2; usage >&2; exit 2 ;;
  esac
done
IFS=, read -r -a buildDirs <<<"$builds"
IFS=, read -r -a pinnedCores <<<"$cores"
command -v taskset >/dev/null || { echo "stress-tests.sh: taskset (util-linux) is needed" >&2; exit 2; }
((pinned == 0)) || taskset -c "$cores" true 2>/dev/null ||
  { echo "stress-tests.sh: cannot pin to cores '$cores'" >&2; exit 2; }

# The hogs: one busy shell per core, each stopped by its own process id when the script ends.
hogs=()
stop_hogs() {
  local pid
  for pid in "${hogs[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${hogs[@]}"; do wait "$pid" 2>/dev/null || true; done
  hogs=()
}
trap stop_hogs EXIT
trap 'exit 130' INT TERM
# start_hogs [CORE...]: a hog pinned to each core given, or one per core of the machine.
start_hogs() {
  local core
  if (($#)); then
    for core in "$@"; do
      taskset -c "$core" sh -c 'while :; do :; done' &
      hogs+=("$!")
    done
  else
    for ((core = 0; core < $(nproc); ++core)); do
      sh -c 'while :; do :; done' &
      hogs+=("$!")
    done
  fi
}

for dir in "${buildDirs[@]}"; do
  case "$dir" in
    build) preset=dev ;;
    build-asan) preset=asan ;;
    *) preset="" ;;
  esac
  if [[ -n "$preset" ]]; then
    cmake -S "$root" --preset "$preset" >/dev/null
    cmake --build "$root/$dir" -j"$jobs"
  fi
  [[ -f "$root/$dir/CTestTestfile.cmake" ]] ||
    { echo "stress-tests.sh: no CTest suite in $root/$dir" >&2; exit 2; }
done

rm -rf "$out"
mkdir -p "$out"
runNames=()
# run_suite NAME JOBS [taskset -c CORES]: every build's suite once; its failed tests to NAME.failed.
run_suite() {
  local name="$1" j="$2" dir log
  shift 2
  runNames+=("$name")
  : >"$out/$name.failed"
  for dir in "${buildDirs[@]}"; do
    log="$out/$name-$dir.log"
    printf '%s: %s (%s) ... ' "$(date -u +%H:%M:%S)" "$name" "$dir"
    # ctest's own exit code only says whether something failed; the list says what.
    rm -f "$root/$dir/Testing/Temporary/LastTestsFailed.log"
    ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
      "$@" ctest --test-dir "$root/$dir" --output-on-failure -j"$j" >"$log" 2>&1 || true
    grep -Eo '[0-9]+ tests failed out of [0-9]+|100% tests passed.*' "$log" | tail -n1 || echo "no summary"
    if [[ -f "$root/$dir/Testing/Temporary/LastTestsFailed.log" ]]; then
      sed "s|^[0-9]*:|$dir: |" "$root/$dir/Testing/Temporary/LastTestsFailed.log" >>"$out/$name.failed"
    fi
    grep -q 'tests passed\|tests failed' "$log" || echo "$dir: (the suite did not run; see $log)" >>"$out/$name.failed"
  done
}

if ((loaded > 0)); then
  start_hogs
  for ((i = 1; i <= loaded; ++i)); do run_suite "loaded-$i" "$jobs"; done
  stop_hogs
fi
if ((pinned > 0)); then
  start_hogs "${pinnedCores[@]}"
  for ((i = 1; i <= pinned; ++i)); do run_suite "pinned-$i" 2 taskset -c "$cores"; done
  stop_hogs
fi

# Every test that failed anywhere, with the runs it failed in: a verdict that changed.
failures=0
declare -A failedIn=()
for name in "${runNames[@]}"; do
  while IFS= read -r test; do
    [[ -n "$test" ]] || continue
    failedIn["$test"]+=" $name"
    failures=$((failures + 1))
  done <"$out/$name.failed"
done
summary="$out/summary.txt"
{
  printf 'stress-tests.sh on %s: %d runs (%d with a hog on each of %d cores at -j%d, %d pinned to cores %s with a hog on each at -j2) of %s\n' \
    "$(date -u '+%Y-%m-%d %H:%M UTC')" "${#runNames[@]}" "$loaded" "$(nproc)" "$jobs" "$pinned" "$cores" "$builds"
  if ((${#failedIn[@]} == 0)); then
    printf '0 failures: every test passed in every run\n'
  else
    printf '%d failures; the tests whose verdict changed, and the runs they failed in:\n' "$failures"
    for test in "${!failedIn[@]}"; do printf '  %s:%s\n' "$test" "${failedIn[$test]}"; done | sort
  fi
} | tee "$summary"
((failures == 0))

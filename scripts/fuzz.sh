#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, ASan, UBSan), runs every seed and regression
# input once, then fuzzes the targets side by side, each for the whole time given.
#
#   scripts/fuzz.sh [--time SECONDS]   fuzz each target for SECONDS (default 600)
#   scripts/fuzz.sh --smoke            the seeds and regressions, then 20 s of fuzzing each
#   scripts/fuzz.sh --seeds            rewrite the seed corpus in fuzz/corpus/ and stop
#   options: --target NAME (only that target), --build-dir DIR (default build-fuzz/)
#
# Exits non-zero on any finding; an input that found a fault is copied to
# fuzz/regressions/<actions|script>/, where every later run replays it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"

seconds=600
seeds_only=0
build="${TWOSETS_FUZZ_BUILD:-$root/build-fuzz}"
targets=(fuzz_actions fuzz_script)
usage() { sed -n '2,12s/^# \{0,1\}//p' "$0"; }
while (($#)); do
  case "$1" in
    --time) seconds="${2:?--time needs SECONDS}"; shift 2 ;;
    --time=*) seconds="${1#--time=}"; shift ;;
    --smoke) seconds=20; shift ;;
    --seeds) seeds_only=1; shift ;;
    --target) targets=("${2:?--target needs NAME}"); shift 2 ;;
    --build-dir) build="${2:?--build-dir needs DIR}"; shift 2 ;;
    -h | --help) usage; exit 0 ;;
    *) echo "fuzz.sh: unknown argument '$1'" >&2; usage >&2; exit 2 ;;
  esac
done
[[ "$seconds" =~ ^[0-9]+$ ]] || { echo "fuzz.sh: --time takes whole seconds" >&2; exit 2; }
for target in "${targets[@]}"; do
  [[ " fuzz_actions fuzz_script " == *" $target "* ]] || {
    echo "fuzz.sh: no target '$target' (fuzz_actions, fuzz_script)" >&2
    exit 2
  }
done
command -v clang++ >/dev/null || { echo "fuzz.sh: clang++ is needed (libFuzzer)" >&2; exit 2; }

# The script target reads lines longer than the parser takes, to reach its long-line error.
declare -A max_len=([fuzz_actions]=4096 [fuzz_script]=8192)
declare -A corpus_name=([fuzz_actions]=actions [fuzz_script]=script)

cmake -S "$root" --preset fuzz -B "$build" >/dev/null
cmake --build "$build" -j"$jobs" --target "${targets[@]}" fuzz_seeds

if ((seeds_only)); then
  rm -rf "$root/fuzz/corpus"
  "$build/fuzz/fuzz_seeds" "$root/fuzz/corpus"
  echo "seed corpus written to fuzz/corpus/"
  exit 0
fi

export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

# One target: its seeds and regressions once each, then fuzzing. Writes a one-line verdict.
# An input that runs this long is a hang on any machine; a shorter limit would take a loaded
# machine's slow input for a finding (and keep it as a regression).
unit_timeout=60

run_target() {
  local target="$1" name="${corpus_name[$1]}"
  local exe="$build/fuzz/$target" log="$build/logs/$target.log"
  local seeds="$root/fuzz/corpus/$name" regressions="$root/fuzz/regressions/$name"
  local work="$build/corpus/$name" findings="$build/findings/$name"
  mkdir -p "$work" "$regressions"
  rm -rf "$findings" && mkdir -p "$findings"
  : >"$log"

  local known=()
  mapfile -t known < <(find "$seeds" "$regressions" -type f ! -name '.*' | sort)
  if ((${#known[@]})) && ! "$exe" -timeout="$unit_timeout" -rss_limit_mb=2048 \
    -artifact_prefix="$findings/" "${known[@]}" >>"$log" 2>&1; then
    echo "$target: FAILED on $(grep '^Running: ' "$log" | tail -1 | cut -d' ' -f2-) (see $log)"
    return 1
  fi

  local options=(-max_total_time="$seconds" -timeout="$unit_timeout" -rss_limit_mb=2048
    -max_len="${max_len[$target]}" -print_final_stats=1 -artifact_prefix="$findings/")
  if ! "$exe" "${options[@]}" "$work" "$seeds" "$regressions" >>"$log" 2>&1; then
    local kept=()
    for input in "$findings"/*; do
      [[ -f "$input" ]] || continue
      cp "$input" "$regressions/"
      kept+=("fuzz/regressions/$name/$(basename "$input")")
    done
    echo "$target: FINDING after fuzzing (see $log); kept: ${kept[*]:-nothing}"
    return 1
  fi
  local runs
  runs="$(grep -o 'Done [0-9]* runs in [0-9]* second' "$log" | tail -1 || true)"
  echo "$target: no finding (${#known[@]} seed and regression inputs passed; ${runs:-fuzzed})"
}

mkdir -p "$build/logs"
printf 'fuzzing %s for %s s each, side by side; logs in %s/logs/\n' \
  "${targets[*]}" "$seconds" "$build"
pids=()
for target in "${targets[@]}"; do
  run_target "$target" >"$build/logs/$target.verdict" &
  pids+=("$!")
done
status=0
for i in "${!targets[@]}"; do
  wait "${pids[$i]}" || status=1
  cat "$build/logs/${targets[$i]}.verdict"
done
if ((status)); then
  for target in "${targets[@]}"; do
    if ! grep -q 'no finding' "$build/logs/$target.verdict"; then
      printf '\n--- the report in %s.log\n' "$target"
      awk 'found || /fuzz check failed|runtime error:|ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)/ {
        found = 1; print substr($0, 1, 240) }' "$build/logs/$target.log" | head -60
    fi
  done
fi
exit "$status"

#!/usr/bin/env bash
# Shows each changed golden PNG for review, as git diff shows only "Bin": the old picture, the new
# one and their difference (the changed pixels in red), side by side, one PNG a file, with the
# number of pixels that differ.
#
#   scripts/golden-diff.sh [--base REV] [--out DIR] [PATH...]
#
# Compares the working tree's PNGs (tracked ones that changed, and new ones git does not know
# yet) with REV (default HEAD), under PATH (default the whole tree). Writes DIR (default
# build/golden-diff), emptied of earlier pictures first. Needs git and ImageMagick.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
base=HEAD
out="$root/build/golden-diff"
paths=()
while (($# > 0)); do
  case "$1" in
    --base) base="$2"; shift 2 ;;
    --base=*) base="${1#--base=}"; shift ;;
    --out) out="$2"; shift 2 ;;
    --out=*) out="${1#--out=}"; shift ;;
    -h | --help) sed -n '2,10s/^# \{0,1\}//p' "$0"; exit 0 ;;
    -*) echo "golden-diff.sh: unknown option \"$1\"" >&2; exit 2 ;;
    *) paths+=("$1"); shift ;;
  esac
done
for tool in git compare convert; do
  command -v "$tool" >/dev/null || { echo "golden-diff.sh: needs $tool (ImageMagick)" >&2; exit 2; }
done
cd "$root"
git rev-parse --verify --quiet "$base^{commit}" >/dev/null ||
  { echo "golden-diff.sh: no commit \"$base\"" >&2; exit 2; }
((${#paths[@]} > 0)) || paths=(.)

mapfile -t changed < <(
  {
    git diff --name-only --diff-filter=AMD "$base" -- "${paths[@]}"
    git ls-files --others --exclude-standard -- "${paths[@]}"
  } | grep -i '\.png$' | sort -u
)
if ((${#changed[@]} == 0)); then
  echo "no PNG under ${paths[*]} differs from $base"
  exit 0
fi

mkdir -p "$out"
find "$out" -maxdepth 1 -name '*.png' -type f -delete
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

for path in "${changed[@]}"; do
  old="$work/old.png" new="$work/new.png" diff="$work/diff.png"
  rm -f "$old" "$new" "$diff"
  git show "$base:$path" >"$old" 2>/dev/null || rm -f "$old"
  [[ -f "$path" ]] && cp "$path" "$new"
  # A picture missing on one side (added or removed) stands as a grey field of the other's size.
  [[ -f "$old" ]] || convert "$new" -fill gray50 -colorize 100 "$old"
  [[ -f "$new" ]] || convert "$old" -fill gray50 -colorize 100 "$new"
  # compare exits 1 when the pictures differ and 2 when it cannot compare them.
  differing="$(compare -metric AE "$old" "$new" "$diff" 2>&1 >/dev/null)" || (($? == 1)) ||
    { echo "$path: cannot compare: $differing" >&2; exit 1; }
  target="$out/${path//\//__}"
  # Old, new and difference, a few pixels of white between them; moved into place whole.
  convert "$old" "$new" "$diff" -background white -splice 8x0 +append -chop 8x0 "$out/.side.tmp.png"
  mv -f "$out/.side.tmp.png" "$target"
  # ImageMagick 7.1.2 on follows the count with the share, "12 (0.0001)".
  what="${differing%% *} pixels differ"
  [[ -f "$path" ]] || what="removed"
  git cat-file -e "$base:$path" 2>/dev/null || what="new"
  printf '%s: %s (old | new | difference): %s\n' "$path" "$what" "$target"
done

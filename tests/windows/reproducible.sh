#!/usr/bin/env bash
# The Windows zip and installer are the same bytes from two clones of one commit in folders of
# different names and lengths: nothing of the builder's folders or of the time of the build is
# inside. Each clone builds its own dependencies, so this takes a few minutes.
# Usage: tests/windows/reproducible.sh [COMMIT]   (default: HEAD; uncommitted changes are left out)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
commit="$(git -C "$root" rev-parse "${1:-HEAD}")"
"$root/scripts/install-deps.sh" windows

tmp="$(mktemp -d "${TMPDIR:-/tmp}/twosets-reproducible.XXXXXX")"
trap 'rm -rf "$tmp"' EXIT
clones=("$tmp/a" "$tmp/second-clone-of-twosets")
masks=(022 077)  # and files made with other permissions
for i in 0 1; do
  clone="${clones[$i]}"
  git clone -q --no-checkout "$root" "$clone"
  git -C "$clone" checkout -q "$commit"
  echo "Packaging in $clone"
  (umask "${masks[$i]}" && "$clone/scripts/package.sh" windows >"$clone.log" 2>&1) ||
    { cat "$clone.log" >&2; exit 1; }
done

failures=0
for made in "${clones[0]}"/dist/*; do
  name="$(basename "$made")"
  if cmp -s "$made" "${clones[1]}/dist/$name"; then
    echo "ok: $name is the same from both clones ($(sha256sum <"$made" | cut -c1-16))"
  else
    echo "FAIL: $name differs between the clones" >&2
    failures=$((failures + 1))
    if [[ "$name" == *.zip ]]; then  # which of its files
      for i in 0 1; do mkdir -p "$tmp/unzipped$i" && (cd "$tmp/unzipped$i" && unzip -q "${clones[$i]}/dist/$name"); done
      diff -r "$tmp/unzipped0" "$tmp/unzipped1" >&2 || true
    fi
  fi
done
for made in windows-x86_64.zip windows-x86_64-setup.exe; do
  compgen -G "${clones[0]}/dist/*-$made" >/dev/null || { echo "FAIL: no *-$made" >&2; exit 1; }
done
((failures == 0))

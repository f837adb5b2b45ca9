#!/usr/bin/env bash
# The Debian packages' test: builds them (scripts/package.sh deb), checks their file lists against
# contents.txt and their relations, runs lintian, desktop-file-validate and AppStream's validator
# on them, then extracts them and runs what they hold: both programs' --version and --help,
# twosets-replay on a test script, and twosets in a private Xvfb for its window class and icon.
# Usage: tests/package/test.sh   (TWOSETS_PACKAGE_BUILD=DIR: the package's build folder)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
here="$root/tests/package"
source "$root/tests/support/xvfb.sh"
work="$(mktemp -d)"
program_pid=""
cleanup() {
  [[ -n "$program_pid" ]] && kill "$program_pid" 2>/dev/null || true
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
check() {  # check DESCRIPTION COMMAND...: runs the command, says PASS or FAIL
  if "${@:2}"; then echo "PASS $1"; else echo "FAIL $1"; failures=$((failures + 1)); fi
}

if ! "$root/scripts/package.sh" deb >"$work/package.log" 2>&1; then
  cat "$work/package.log"
  echo "FAIL scripts/package.sh deb"
  exit 1
fi
# The two packages, named on package.sh's lines: twosets and twosets-replay.
deb="$root/$(grep -m 1 '/twosets_[^/]*\.deb$' "$work/package.log")"
replayDeb="$root/$(grep -m 1 '/twosets-replay_[^/]*\.deb$' "$work/package.log")"
version="$(dpkg-deb -f "$deb" Version)"
echo "packages: $deb $replayDeb (version $version)"
dpkg-deb -x "$deb" "$work/root"
dpkg-deb -x "$replayDeb" "$work/root"
tree="$work/root"

# contents.txt: each package's files, a line each, after the package's name.
same_contents() {
  local d
  for d in "$deb" "$replayDeb"; do
    dpkg-deb -c "$d" | awk -v p="$(dpkg-deb -f "$d" Package)" '$1 !~ /^d/ { print p " " $6 }'
  done | LC_ALL=C sort >"$work/contents.txt"
  diff -u "$here/contents.txt" "$work/contents.txt"
}
check "the files are those of contents.txt" same_contents
# twosets-replay is the headless tool: no SDL, no X; twosets depends on this very version of it
# and recommends the OpenGL that SDL's renderer needs where no window surface can be had.
relations() {
  ! dpkg-deb -f "$replayDeb" Depends | grep -Ei 'sdl|libx11' >/dev/null &&
    dpkg-deb -f "$deb" Depends | grep -F "twosets-replay (= $version)" >/dev/null &&
    [[ "$(dpkg-deb -f "$deb" Recommends)" == libgl1 ]]
}
check "twosets-replay needs no SDL; twosets depends on it and recommends libgl1" relations
lintian_clean() {
  lintian --fail-on error,warning "$deb" "$replayDeb" 2>&1 | grep -v '^running with root privileges'
  return "${PIPESTATUS[0]}"
}
check "lintian finds no error or warning" lintian_clean
check "the desktop entry is valid" \
  desktop-file-validate "$tree/usr/share/applications/io.github.twosets.TwoSets.desktop"
# appstream-util where the release has it (Debian 12, 13), else appstreamcli (sid).
metainfo_valid() {
  local metainfo="$tree/usr/share/metainfo/io.github.twosets.TwoSets.metainfo.xml"
  if command -v appstream-util >/dev/null; then
    appstream-util validate-relax --nonet "$metainfo" >"$work/appstream.log"
  else
    appstreamcli validate --no-net "$metainfo" >"$work/appstream.log"
  fi || { cat "$work/appstream.log"; return 1; }
}
check "the metainfo is valid" metainfo_valid

# The version stands once in the build; the history files must have caught up with it.
versions_agree() {
  [[ "$("$tree/usr/bin/twosets" --version)" == "twosets $version" ]] &&
    [[ "$("$tree/usr/bin/twosets-replay" --version)" == "twosets-replay $version" ]] &&
    zcat "$tree/usr/share/doc/twosets/changelog.gz" | head -n 1 | grep -qF "twosets ($version)" &&
    grep -m 1 '<release ' "$tree/usr/share/metainfo/io.github.twosets.TwoSets.metainfo.xml" |
    grep -qF "version=\"$version\""
}
check "--version, the changelog and the metainfo's release say $version" versions_agree
helps() {
  env -u DISPLAY "$tree/usr/bin/twosets" --help | grep -q '^usage: twosets' &&
    env -u DISPLAY "$tree/usr/bin/twosets" --help | grep -q 'Enter' &&
    "$tree/usr/bin/twosets-replay" --help | grep -q '^usage: twosets-replay'
}
check "--help of both programs" helps
warns_once() {
  local err
  err="$(env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 "$tree/usr/bin/twosets" --bogus 2>&1 >/dev/null)" || true
  [[ "$(grep -c 'twosets: ignoring argument "--bogus"' <<<"$err")" == 1 ]]
}
check "an unknown argument gives one warning line" warns_once
replays() {
  "$tree/usr/bin/twosets-replay" "$root/tests/replay/data/basic.txt" --out "$work/out" &&
    diff -u "$root/tests/replay/data/basic.report.txt" "$work/out/report.txt"
}
check "the packaged twosets-replay replays basic.txt" replays

# The packaged twosets in a private X server: its class is the desktop entry's StartupWMClass,
# and it has an icon. Every wait has a deadline.
window_has_icon() {
  local display window="" deadline
  start_xvfb 800x600x24 "$work" || return 1
  display="$xvfb_display"
  deadline=$((SECONDS + 60))
  DISPLAY="$display" "$tree/usr/bin/twosets" >/dev/null 2>&1 &
  program_pid=$!
  while [[ -z "$window" ]] && ((SECONDS < deadline)); do
    # The title holds a dash outside ASCII, which xwininfo prints only in a UTF-8 locale.
    window="$(DISPLAY="$display" LC_ALL=C.UTF-8 xwininfo -root -tree 2>/dev/null |
      awk '/"TwoSets/ { print $1; exit }')"
    sleep 0.05
  done
  [[ -n "$window" ]] || { echo "no TwoSets window within 60 s" >&2; return 1; }
  local class wanted
  class="$(DISPLAY="$display" xprop -id "$window" WM_CLASS | sed 's/.*, "\(.*\)"$/\1/')"
  wanted="$(sed -n 's/^StartupWMClass=//p' \
    "$tree/usr/share/applications/io.github.twosets.TwoSets.desktop")"
  [[ "$class" == "$wanted" ]] || { echo "WM_CLASS \"$class\", desktop entry \"$wanted\"" >&2; return 1; }
  # grep reads all: with -q it could stop early, and pipefail take xprop's SIGPIPE for a failure.
  DISPLAY="$display" xprop -id "$window" _NET_WM_ICON | grep 'Icon (64 x 64)' >/dev/null
}
check "the packaged twosets opens a window of the entry's class, with its icon" window_has_icon
kill "$program_pid" "$xvfb_pid" 2>/dev/null || true
wait "$program_pid" "$xvfb_pid" 2>/dev/null || true
program_pid=""
xvfb_pid=""

if ((failures)); then
  echo "package test: $failures failed"
  exit 1
fi
echo "package test: all passed"

#!/usr/bin/env bash
# The smoke test in a second engine: Firefox ESR with a fresh profile in a private Xvfb, driven by
# real X input (XTest, through xdotool), each analysis screen read back from the X server and
# compared with the replay's. The page tells its progress in its title (?probe=1).
# Usage: web/test/firefox.sh URL REPLAY ARTIFACTS   (web/test.sh calls it with the served page)
set -euo pipefail
url="$1"
replay="$2"
artifacts="$3"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../../tests/support/xvfb.sh"
deadline_s=120  # generous: only a wrong page waits it out
# Firefox names its window in the locale's encoding, and xdotool matches names in it: the title's
# "—" needs a UTF-8 locale, which a login shell may not have.
export LC_ALL=C.UTF-8

work="$(mktemp -d)"
firefox_pid=""
cleanup() {
  if [[ -n "$firefox_pid" ]]; then
    kill "$firefox_pid" 2>/dev/null || true
    wait "$firefox_pid" 2>/dev/null || true
  fi
  if [[ -n "$xvfb_pid" ]]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap "exit 1" INT TERM

# What the replay shows for the same actions.
printf '%s\n' 'click 100 100' rclick 'click 200 150' 'click 300 50' 'click 100 225' rclick \
  enter enter enter enter >"$work/session.txt"
"$replay" "$work/session.txt" --out "$work/expected" >/dev/null

start_xvfb 1280x800x24 "$work" || { echo "firefox smoke: no X server to run Firefox in" >&2; exit 1; }
export DISPLAY="$xvfb_display"

# A fresh profile that asks the network for nothing of its own.
mkdir "$work/profile"
cat >"$work/profile/user.js" <<'EOF'
user_pref("browser.shell.checkDefaultBrowser", false);
user_pref("browser.aboutwelcome.enabled", false);
user_pref("browser.startup.homepage_override.mstone", "ignore");
user_pref("browser.sessionstore.resume_from_crash", false);
user_pref("datareporting.policy.dataSubmissionEnabled", false);
user_pref("toolkit.telemetry.reportingpolicy.firstRun", false);
user_pref("app.update.enabled", false);
user_pref("app.normandy.enabled", false);
user_pref("extensions.update.enabled", false);
user_pref("browser.safebrowsing.malware.enabled", false);
user_pref("browser.safebrowsing.phishing.enabled", false);
user_pref("browser.safebrowsing.downloads.enabled", false);
user_pref("network.captive-portal-service.enabled", false);
user_pref("network.connectivity-service.enabled", false);
user_pref("browser.newtabpage.enabled", false);
EOF
HOME="$work" firefox-esr --kiosk --no-remote --new-instance --profile "$work/profile" \
  "${url}?whole=1&probe=1" >"$work/firefox.log" 2>&1 &
firefox_pid=$!

title=""
# Waits until the page's title matches the pattern, within the deadline.
until_title() {
  local what="$1" pattern="$2" end=$((SECONDS + deadline_s)) id
  while ((SECONDS < end)); do
    if ! kill -0 "$firefox_pid" 2>/dev/null; then
      wait "$firefox_pid" && rc=0 || rc=$?
      firefox_pid=""
      echo "firefox smoke: Firefox ended (exit status $rc) while waiting for $what" >&2
      cat "$work/firefox.log" >&2
      exit 1
    fi
    id="$(xdotool search --name '^TwoSets probe' 2>/dev/null | head -n 1 || true)"
    if [[ -n "$id" ]]; then
      title="$(xdotool getwindowname "$id" 2>/dev/null || true)"
      if [[ "$title" =~ $pattern ]]; then return 0; fi
    fi
    sleep 0.05
  done
  echo "firefox smoke: no $what within $deadline_s s; the title reads: $title" >&2
  exit 1
}
field() { [[ "$title" =~ (^| )$1=([^ ]*) ]] && echo "${BASH_REMATCH[2]}"; }

until_title "page ready for points" 'wait=pointer settled=1 delays=0 '
x0="$(field x)"
y0="$(field y)"
[[ "$(field w)x$(field h)" == 640x480 ]] || { echo "firefox smoke: the canvas is not 640 x 480: $title" >&2; exit 1; }

# A window that has just appeared may miss the first pointer events: move over the canvas until
# the page has seen a move (moves add no point), within the deadline.
moves_end=$((SECONDS + deadline_s))
for ((offset = 0; SECONDS < moves_end; ++offset)); do
  xdotool mousemove $((x0 + 320 + offset % 7)) $((y0 + 240))
  id="$(xdotool search --name '^TwoSets probe' 2>/dev/null | head -n 1 || true)"
  title="$(xdotool getwindowname "$id" 2>/dev/null || true)"
  [[ "$title" =~ moves=[1-9] ]] && break
  sleep 0.1
done
until_title "a pointer move seen by the page" 'moves=[1-9]'

delays=0
# A click at a screen pixel through XTest, once the program polls again: pressed and released in
# one go (the page takes the press and then the release), so that no hold a busy machine
# stretches past the program's 300 ms wait adds a point.
click() { xdotool mousemove $((x0 + $1)) $((y0 + $2)) mousedown "$3" mouseup "$3"; }
enter_set() {
  local x y
  while (($# > 0)); do
    x="$1" y="$2"
    shift 2
    click "$x" "$y" 1
    delays=$((delays + 1))
    until_title "point ($x, $y)" "wait=pointer settled=[01] delays=$delays "
  done
  click "$x" "$y" 3
  delays=$((delays + 1))
}
enter_set 100 100
until_title "the second set's entry" "wait=pointer settled=[01] delays=$delays "
enter_set 200 150 300 50 100 225
# Each analysis screen, read back from the X server as it waits for Enter, is the replay's.
keys=0
for screen in circle nearest farthest centroids; do
  until_title "the $screen screen" "wait=key settled=1 delays=[0-9]+ keys=$keys "
  import -window root "$work/shot.png"
  mkdir -p "$artifacts"
  node "$here/compare_region.mjs" "$work/shot.png" "$x0" "$y0" "$work/expected/$screen.png" \
    "$artifacts/firefox-$screen.actual.png"
  xdotool key Return
  keys=$((keys + 1))
done
until_title "the end" 'wait=ended .* exit=0 '
echo "firefox smoke: the four screens are the replay's, and the page ends with exit code 0"

#!/usr/bin/env bash
# The Windows build under Wine, in an X server of its own: twosets-replay.exe writes what the
# native tool writes for every replay test script; twosets.exe opens at the largest whole scale,
# shows the screens as the native replay renders them, takes clicks and keys, and ends with the
# exit codes and console text of the Linux program.
# Usage: tests/windows/test.sh [--zip ZIP] [WINDOWS_BUILD_DIR [NATIVE_BUILD_DIR]]
#        (defaults: build-windows, build; both are built when needed). With --zip the programs
#        come from the unpacked package instead of the build folder.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
source "$root/tests/support/xvfb.sh"
zip=""
if [[ "${1:-}" == --zip ]]; then
  zip="$(cd "$(dirname "$2")" && pwd)/$(basename "$2")"
  shift 2
fi
winBuild="${1:-$root/build-windows}"
nativeBuild="${2:-$root/build}"

"$root/scripts/install-deps.sh" windows
[[ -n "$zip" ]] || "$root/scripts/windows/build.sh" "$winBuild" >/dev/null
if [[ ! -x "$nativeBuild/tools/replay/twosets-replay" || ! -x "$nativeBuild/src/devices/sdl/twosets" ]]
then
  cmake -S "$root" -B "$nativeBuild" -DTWOSETS_WERROR=ON >/dev/null
  cmake --build "$nativeBuild" -j"${TWOSETS_JOBS:-$(nproc)}" --target twosets twosets-replay >/dev/null
fi
nativeBuild="$(cd "$nativeBuild" && pwd)"
nativeReplay="$nativeBuild/tools/replay/twosets-replay"
nativeTwosets="$nativeBuild/src/devices/sdl/twosets"
# Debian 12 and 13 keep Wine's programs in /usr/lib/wine, sid in the architecture's folder.
first_program() {
  local path
  for path in "$@"; do
    [[ -n "$path" && -x "$path" ]] && { echo "$path"; return; }
  done
  return 0
}
wine="$(first_program /usr/lib/wine/wine64 /usr/lib/x86_64-linux-gnu/wine/wine \
  "$(command -v wine64)" "$(command -v wine)")"
wineserver="$(first_program /usr/lib/wine/wineserver /usr/lib/x86_64-linux-gnu/wine/wineserver \
  "$(command -v wineserver)")"
[[ -n "$wine" && -n "$wineserver" ]] ||
  { echo "tests/windows/test.sh: no Wine here (scripts/install-deps.sh windows)" >&2; exit 1; }

tmp="$(mktemp -d "${TMPDIR:-/tmp}/twosets-windows.XXXXXX")"
# Wine links the prefix's Pictures and Documents to the home's, and puts Start menu entries into
# it: a home of its own keeps the user's folders out of the test (and no menu entries are made).
# A runtime folder of its own keeps Wine 10 from saying it has none.
export HOME="$tmp/home" XDG_RUNTIME_DIR="$tmp/runtime"
# Wine names a file on Linux in the locale's character set: with none set (a login shell's C),
# the "ä" of a folder made here is not the one the Windows side names. Windows keeps every name
# in Unicode, as UTF-8 does here.
export LC_ALL=C.UTF-8
mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
export WINEPREFIX="$tmp/prefix" WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINEARCH=win64
unset DISPLAY WAYLAND_DISPLAY XDG_CONFIG_HOME
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  timeout 20 "$wineserver" -k 2>/dev/null || true
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$tmp"
}
trap cleanup EXIT

if [[ -n "$zip" ]]; then
  mkdir "$tmp/package"
  (cd "$tmp/package" && cmake -E tar xf "$zip")
  bin="$(dirname "$(find "$tmp/package" -name twosets.exe | head -n1)")"
  echo "Testing the programs of $(basename "$zip")"
else
  bin="$(cd "$winBuild" && pwd)/bin"
fi
twosetsExe="$bin/twosets.exe"
replayExe="$bin/twosets-replay.exe"

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
pass() { echo "ok: $*"; }
# Keeps a picture of a failed check where it outlives the test.
keep() {
  mkdir -p "$winBuild/test-artifacts" && cp "$1" "$winBuild/test-artifacts/$2" &&
    echo "  the window's picture: $winBuild/test-artifacts/$2" >&2
}

echo "Starting a private Wine prefix"
timeout 180 "$wine" wineboot -i >/dev/null 2>&1 || { echo "wineboot did not finish" >&2; exit 1; }
timeout 60 "$wineserver" -w || true
user="$(ls "$WINEPREFIX/drive_c/users" | grep -vx Public | head -n1)"
profile="$WINEPREFIX/drive_c/users/$user"
# Writes registry values from the lines of a .reg file (UTF-16, as regedit reads any text).
registry() {
  { printf 'Windows Registry Editor Version 5.00\r\n\r\n'; printf '%s\r\n' "$@"; } |
    iconv -f UTF-8 -t UTF-16 >"$tmp/values.reg"
  timeout 60 "$wine" regedit /S "$(timeout 60 "$wine" winepath -w "$tmp/values.reg" | tr -d '\r')"
  timeout 60 "$wineserver" -w || true
}

# --- what Windows reads from the programs themselves -----------------------------------------
version="$("$nativeReplay" --version | sed -n 's/^twosets-replay //p')"
for exe in "$twosetsExe" "$replayExe"; do
  name="$(basename "$exe")"
  manifest="$(wrestool -x --raw -t 24 "$exe" 2>/dev/null || true)"
  details="$(wrestool -x --raw -t 16 "$exe" 2>/dev/null | strings -el | tr '\n' ' ')"
  if grep -q '<dpiAwareness[^>]*>PerMonitorV2<' <<<"$manifest" &&
    grep -q '<activeCodePage[^>]*>UTF-8<' <<<"$manifest" &&
    grep -q 'supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"' <<<"$manifest"; then
    pass "$name: a manifest with per-monitor DPI awareness (v2), Windows 10 and UTF-8"
  else
    fail "$name: no manifest with PerMonitorV2, Windows 10 and UTF-8"
  fi
  if [[ "$details" == *"ProductName TwoSets "* && "$details" == *"ProductVersion $version "* &&
    "$details" == *"OriginalFilename $name "* && "$details" == *"LegalCopyright Copyright"* ]]; then
    pass "$name: version details (TwoSets $version)"
  else
    fail "$name: the version details read \"$details\""
  fi
done

# --- twosets-replay.exe against the native tool, byte for byte ------------------------------
for script in "$root"/tests/replay/data/*.txt; do
  name="$(basename "$script" .txt)"
  [[ "$name" == *.* ]] && continue  # the expected files beside the scripts
  mkdir -p "$tmp/native" "$tmp/wine"
  set +e
  "$nativeReplay" "$script" --out "$tmp/native/$name" >"$tmp/native/$name.stdout" 2>&1
  nativeCode=$?
  timeout 60 "$wine" "$replayExe" "$script" --out "$tmp/wine/$name" >"$tmp/wine/$name.stdout" 2>&1
  wineCode=$?
  set -e
  # Text written to a Windows console stream ends its lines in CR LF.
  sed -i 's/\r$//' "$tmp/wine/$name.stdout"
  if [[ "$nativeCode" != "$wineCode" ]]; then
    fail "replay $name: exit code $wineCode under Wine, $nativeCode native"
  elif ! diff -r "$tmp/native/$name" "$tmp/wine/$name" >&2; then
    fail "replay $name: the outputs differ"
  elif ! diff "$tmp/native/$name.stdout" "$tmp/wine/$name.stdout" >&2; then
    fail "replay $name: the standard output differs"
  else
    pass "replay $name: exit code $wineCode, $(ls "$tmp/wine/$name" | wc -l) files alike"
  fi
done

# --version and --help of both programs: what the native ones print, with no display.
for pair in "twosets:$nativeTwosets:$twosetsExe" "twosets-replay:$nativeReplay:$replayExe"; do
  IFS=: read -r name native exe <<<"$pair"
  for option in --version --help; do
    set +e
    nativeText="$("$native" "$option" 2>&1)"
    nativeCode=$?
    timeout 60 "$wine" "$exe" "$option" >"$tmp/option.txt" 2>&1
    wineCode=$?
    wineText="$(tr -d '\r' <"$tmp/option.txt")"
    set -e
    if [[ "$wineText" == "$nativeText" && "$wineCode" == "$nativeCode" ]]; then
      pass "$name $option: as the native program"
    else
      fail "$name $option: exit code $wineCode, printed \"$wineText\""
    fi
  done
done

# --- twosets.exe --------------------------------------------------------------------------
# Without a display Wine has no window system to give: the graphics error line, exit code 1.
timeout 60 "$wineserver" -w || true
set +e
timeout 60 "$wine" "$twosetsExe" >"$tmp/stdout" 2>"$tmp/stderr"
code=$?
set -e
if [[ "$code" == 1 && "$(tr -d '\r' <"$tmp/stdout")" == "Graphics error:Graphics hardware not detected" ]]; then
  pass "without a display: exit code 1 and the graphics error line"
else
  fail "without a display: exit code $code, standard output \"$(cat "$tmp/stdout")\""
fi
# Wine's desktop keeps the display it started with until its server ends.
timeout 60 "$wineserver" -w || true

# Waits up to $1 seconds for the command after it to succeed.
waitFor() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}

# An X server of its own on a display it picks itself; the screen fits a scale of 2.
screenW=1400
screenH=1050
scale=2
start_xvfb "${screenW}x${screenH}x24" "$tmp" || exit 1
pids+=("$xvfb_pid")
export DISPLAY="$xvfb_display"

# The pointer's image as an XPM picture, from the source that the devices draw it from.
{
  echo '/* XPM */'
  echo 'static char *pointer[] = {'
  echo '"12 17 3 1", "  c None", "X c #000000", ". c #FFFFFF",'
  sed -n '/kPointerImage\[\] = {/,/^};/p' "$root/src/devices/common/pointer_image.h" |
    grep -o '"[ X.]*"' | paste -sd, -
  echo '};'
} >"$tmp/pointer.xpm"

# The native replay's screen NAME of SCRIPT, with the pointer at (X, Y) when given, at the
# window's scale.
expected() {
  local script="$1" name="$2" out="$3"
  shift 3
  rm -rf "$tmp/expected"
  "$nativeReplay" "$script" --out "$tmp/expected" >/dev/null 2>&1 || true
  if (($# == 2)); then
    convert "$tmp/expected/$name.png" "$tmp/pointer.xpm" -geometry "+$1+$2" -composite \
      -scale "$((scale * 100))%" "png24:$out"
  else
    convert "$tmp/expected/$name.png" -scale "$((scale * 100))%" "png24:$out"
  fi
}

program=0
window=""
# Starts twosets.exe with its output into files, and waits for its window.
start() {
  "$wine" "$twosetsExe" >"$tmp/stdout" 2>"$tmp/stderr" &
  program=$!
  pids+=("$program")
  window=""
  local deadline=$((SECONDS + 60))
  while [[ -z "$window" ]]; do
    window="$(xdotool search --onlyvisible --name '^TwoSets' 2>/dev/null | head -n1 || true)"
    [[ -n "$window" ]] && break
    ((SECONDS < deadline)) || { echo "the window did not appear" >&2; return 1; }
    if ! kill -0 "$program" 2>/dev/null; then
      echo "twosets.exe ended early; it wrote:" >&2
      cat "$tmp/stdout" "$tmp/stderr" >&2
      return 1
    fi
    sleep 0.1
  done
}
# Waits up to $1 seconds for the program to end; its exit code goes into $code.
code=""
finish() {
  local deadline=$((SECONDS + $1))
  while kill -0 "$program" 2>/dev/null; do
    if ((SECONDS >= deadline)); then
      kill "$program" 2>/dev/null || true
      wait "$program" 2>/dev/null || true
      code="(still running)"
      return 0
    fi
    sleep 0.1
  done
  set +e
  wait "$program"
  code=$?
  set -e
}
# Whether the window shows the picture in $1, pixel for pixel.
shows() {
  local differing
  import -window "$window" "png24:$tmp/window.png" 2>/dev/null || return 1
  # The count of differing pixels; ImageMagick 7.1.2 on follows it with their share, "0 (0)".
  differing="$(compare -metric AE "$tmp/window.png" "$1" null: 2>&1)"
  [[ "${differing%% *}" == 0 ]]
}
size() { xdotool getwindowgeometry "$window" | sed -n 's/^ *Geometry: //p'; }
sizeIs() { [[ "$(size)" == "$1" ]]; }
# Presses and releases button $3 (default: the left) at the screen's (X, Y), held as by hand, in
# one xdotool (a press and release sent together can be lost under Wine).
press() {
  xdotool mousemove --window "$window" $(($1 * scale + scale / 2)) $(($2 * scale + scale / 2))
  xdotool mousedown "${3:-1}" sleep 0.08 mouseup "${3:-1}"
}
# The window's colours at the screen's (X - 2, Y), (X, Y) and (X + 1, Y + 2): left in a disc
# at (X, Y); the pointer's outline and inside when it is shown there.
probe() {
  import -window "$window" "png24:$tmp/probe.png" 2>/dev/null &&
    convert "$tmp/probe.png" -format \
      "%[pixel:p{$((($1 - 2) * scale)),$(($2 * scale))}] %[pixel:p{$(($1 * scale)),$(($2 * scale))}] %[pixel:p{$((($1 + 1) * scale)),$((($2 + 2) * scale))}]" \
      info:
}
isBlack() { [[ "$1" == "black" || "$1" == "srgb(0,0,0)" ]]; }
isWhite() { [[ "$1" == "white" || "$1" == "srgb(255,255,255)" ]]; }
# The program has drawn the disc at (X, Y) and shows the pointer again: its wait is over.
pointDone() {
  local p
  read -ra p <<<"$(probe "$1" "$2")" || return 1
  ! isBlack "${p[0]}" && isBlack "${p[1]}" && isWhite "${p[2]}"
}
# A signature of the window's pixels where the program numbers a point at the screen's (X, Y):
# up and to the right of its disc, three digits at most.
labelAt() {
  import -window "$window" "png24:$tmp/label.png" 2>/dev/null &&
    convert "$tmp/label.png" -crop "$((24 * scale))x$((8 * scale))+$((($1 + 2) * scale))+$((($2 - 10) * scale))" \
      +repage -format '%#' info:
}
labelChanged() {
  local now
  now="$(labelAt "$1" "$2")" && [[ -n "$now" && "$now" != "$3" ]]
}
# A point at (X, Y), waiting until the window shows its number (there for good, where the disc
# may sit on a line already) and the program takes input again.
point() {
  local before
  before="$(labelAt "$1" "$2" || true)"
  press "$1" "$2"
  waitFor 60 labelChanged "$1" "$2" "$before" || echo "(the point at $1, $2 was not numbered)" >&2
  waitFor 60 pointDone "$1" "$2" || echo "(the point at $1, $2 did not show)" >&2
}
titleSays() { [[ "$(xdotool getwindowname "$window" 2>/dev/null)" == *"$1"* ]]; }
# A right click where the last point is, ending the first set: the title names the second set
# from the end of the first one's pause on, and the second entry shows the pointer again.
endFirstSet() {
  press "$1" "$2" 3
  waitFor 60 titleSays "second set" || echo "(the title never named the second set)" >&2
  waitFor 60 pointDone "$1" "$2" || echo "(the second entry did not start)" >&2
}
# Two sets of one point each, ended: the program goes on to the circle screen.
twoSets() {
  point 120 110
  endFirstSet 120 110
  point 330 400
  press 330 400 3
}

echo "Starting twosets.exe"
start
if [[ "$(size)" == "$((640 * scale))x$((480 * scale))" ]]; then
  pass "the window opens at scale $scale on a ${screenW}x${screenH} screen"
else
  fail "the window is $(size), not at scale $scale"
fi

# The window carries the program's icon (set through SDL, and the program's icon resource); Wine
# hands it on to X at its sizes, one after the other. Its second set's magenta (0xFFAA00AA,
# opaque) is in no default icon.
hasIcon() {
  xprop -id "$window" -notype 32c _NET_WM_ICON | tr ', ' '\n\n' | grep -cx 4289331370 >/dev/null  # -c reads it all: no SIGPIPE for xprop or tr
}
if [[ -f "$root/data/icons/twosets.svg" ]]; then
  waitFor 60 hasIcon && pass "the window has the program's icon" || fail "the window has no icon"
fi

# The plot frame, with the pointer where it was moved, as the native replay draws an empty run.
printf 'rclick\nrclick\nenter\nenter\nenter\nenter\n' >"$tmp/empty.txt"
expected "$tmp/empty.txt" entry "$tmp/frame.png" 200 150
xdotool mousemove --window "$window" $((200 * scale)) $((150 * scale))
if waitFor 60 shows "$tmp/frame.png"; then
  pass "the plot frame equals the native replay's, pixel for pixel"
else
  fail "the plot frame differs from the native replay's"
  keep "$tmp/window.png" frame.png
fi

# A session of clicks; the circle screen as the replay draws it, then with text typed on it (the
# keyboard's text through Windows' character messages); four Enters end it with 0.
session() {
  printf '%s\n' "click 120 110" "click 260 200" rclick "click 420 330" "click 330 400" rclick "$@" \
    enter enter enter enter >"$tmp/session.txt"
}
point 120 110
point 260 200
endFirstSet 260 200
point 420 330
point 330 400
press 330 400 3
session
expected "$tmp/session.txt" circle "$tmp/circle.png"
if waitFor 60 shows "$tmp/circle.png"; then
  pass "the circle screen of a session of clicks equals the native replay's"
else
  fail "the circle screen differs from the native replay's"
  keep "$tmp/window.png" circle.png
fi
xdotool type "Hi, 2+2"
session "type Hi, 2+2"
expected "$tmp/session.txt" circle "$tmp/typed.png"
if waitFor 60 shows "$tmp/typed.png"; then
  pass "text typed on the circle screen is echoed as the native replay draws it"
else
  fail "the typed text differs from the native replay's"
  keep "$tmp/window.png" typed.png
fi
# Keys wait in the program's queue: the four Enters may come at once.
xdotool key Return Return Return Return
finish 60
[[ "$code" == 0 ]] && pass "four Enters end the session with exit code 0" ||
  fail "four Enters: exit code $code"

# At 150 % (the prefix's LogPixels 144) the program, aware of the display's scale, sizes its window
# in the screen's own pixels by the scaling rule and draws the blocks itself: the same window and
# picture as at 100 %. The user's Pictures folder is moved (for F12, below).
pictures="Bilder ä"
mkdir -p "$profile/$pictures"
registry '[HKEY_CURRENT_USER\Control Panel\Desktop]' '"LogPixels"=dword:00000090' '' \
  '[HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders]' \
  "\"My Pictures\"=\"C:\\\\users\\\\$user\\\\$pictures\""
start
if [[ "$(size)" == "$((640 * scale))x$((480 * scale))" ]]; then
  pass "at 150 % the window opens at scale $scale, in the screen's pixels"
else
  fail "at 150 % the window is $(size), not at scale $scale"
fi
xdotool mousemove --window "$window" $((200 * scale)) $((150 * scale))
if waitFor 10 shows "$tmp/frame.png"; then
  pass "at 150 % the plot frame is drawn in sharp blocks, as the native replay's"
else
  fail "at 150 % the plot frame differs from the native replay's"
  keep "$tmp/window.png" frame-150.png
fi

# F12 saves the screen, the pointer left out, into the Pictures folder as the shell names it (here
# one moved to a folder of a non-ASCII name), and where that folder is gone, into Documents: each
# time the native replay's PNG of that screen, byte for byte. With standard error going to a file,
# the title says where it went.
title() { xprop -id "$window" -notype _NET_WM_NAME 2>/dev/null || true; }
titleHas() { title | grep -qF -- "$1"; }
saved() { compgen -G "$profile/$1/twosets-*.png" >/dev/null; }
"$nativeReplay" "$tmp/empty.txt" --out "$tmp/empty" >/dev/null 2>&1 || true
for folder in "$pictures" Documents; do
  [[ "$folder" == Documents ]] && rm -r "$profile/$pictures"
  xdotool key F12
  if ! waitFor 20 saved "$folder"; then
    fail "F12: no picture in $folder; standard error: $(tr -d '\r' <"$tmp/stderr")"
    continue
  fi
  file="$(basename "$(compgen -G "$profile/$folder/twosets-*.png" | head -n1)")"
  windowsPath="C:\\users\\$user\\$folder\\$file"
  if cmp -s "$profile/$folder/$file" "$tmp/empty/entry.png"; then
    pass "F12 writes the native replay's PNG into $folder"
  else
    fail "F12: the picture in $folder is not the native replay's"
  fi
  grep -qF "twosets: screen saved to $windowsPath" "$tmp/stderr" ||
    fail "F12: standard error does not name $windowsPath: $(tr -d '\r' <"$tmp/stderr")"
  if waitFor 10 titleHas "$file" && titleHas "screen saved to C:"; then
    pass "the title says where the picture went"
  else
    fail "the title does not name the picture: $(title)"
  fi
done
waitFor 30 titleHas "first set" && pass "the title is the program's again after a while" ||
  fail "the title still reads $(title)"
kill "$program" 2>/dev/null || true
timeout 60 "$wineserver" -k || true
wait "$program" 2>/dev/null || true
registry '[HKEY_CURRENT_USER\Control Panel\Desktop]' '"LogPixels"=dword:00000060'

# Under a window manager: F11 and Alt+Enter toggle full screen; Ctrl+C ends with 255 and ^C on
# the redirected standard output.
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
# openbox is ready once it frames a window: one mapped while it starts may stay unmapped for
# good, so each probe (an xmessage, stopped by its pid) gets 2 s before another is tried.
framed=""
probeEnd=$((SECONDS + 60))
while [[ -z "$framed" ]] && ((SECONDS < probeEnd)); do
  xmessage -title "openbox probe" -geometry +0+0 probe >/dev/null 2>&1 &
  probe=$!
  for _ in $(seq 20); do
    xprop -name "openbox probe" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '=' && framed=1 && break
    sleep 0.1
  done
  kill "$probe" 2>/dev/null || true
  wait "$probe" 2>/dev/null || true
done
[[ -n "$framed" ]] || echo "(openbox framed no window within 60 s)" >&2
start
xdotool mousemove --window "$window" 300 300
xdotool windowactivate --sync "$window" 2>/dev/null || true
xdotool key F11
if waitFor 60 sizeIs "${screenW}x${screenH}"; then
  pass "F11 makes the window full screen"
else
  fail "after F11 the window is $(size)"
fi
xdotool key alt+Return
if waitFor 60 sizeIs "$((640 * scale))x$((480 * scale))"; then
  pass "Alt+Enter gives the window back its size"
else
  fail "after Alt+Enter the window is $(size)"
fi
twoSets
xdotool key ctrl+c
finish 60
if [[ "$code" == 255 && "$(tr -d '\r' <"$tmp/stdout")" == "^C" ]]; then
  pass "Ctrl+C ends with exit code 255 and ^C on standard output"
else
  fail "Ctrl+C: exit code $code, standard output \"$(cat "$tmp/stdout")\""
fi

# Ctrl+Break at the circle screen: 255. Windows (and Wine) turn the Pause key with Ctrl into a
# key of its own, Cancel, which SDL does not report as a break; both ways of typing it count.
for key in ctrl+Pause ctrl+Cancel; do
  start
  twoSets
  xdotool key "$key"
  finish 60
  [[ "$code" == 255 ]] && pass "Ctrl+Break ($key) ends with exit code 255" ||
    fail "Ctrl+Break ($key): exit code $code"
done

# Closing the window during the first entry: 255 at once.
start
point 200 200
xdotool key alt+F4
finish 60
[[ "$code" == 255 ]] && pass "closing the window ends with exit code 255" ||
  fail "closing the window: exit code $code"

# --- the installer beside the zip -----------------------------------------------------------
# Installed silently for this user alone; its Start menu shortcut starts the installed program;
# its uninstaller, silent too, takes away every file, the shortcut and the entry in the installed
# apps, and leaves the user's folders as they were before.
setup="${zip%.zip}-setup.exe"
if [[ -z "$zip" || ! -f "$setup" ]]; then
  echo "(no installer beside the zip: the installer is not tested)"
else
  uninstallKey='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\TwoSets'
  # The temporary folder is left out: an uninstaller runs from a copy of itself there, which Windows
  # removes at the next start.
  listing() {
    (cd "$profile" && find . \( -path ./Temp -o -path ./AppData/Local/Temp \) -prune -o -print |
      LC_ALL=C sort)
  }
  registered() { timeout 60 "$wine" reg query "$uninstallKey" /v "$1" 2>/dev/null | tr -d '\r' |
    sed -n "s/^ *$1 *REG_[A-Z_]* *//p"; }
  timeout 60 "$wineserver" -w || true
  listing >"$tmp/before.txt"
  timeout 120 "$wine" "$setup" /S >/dev/null 2>&1 || fail "the installer: exit code $?"
  timeout 60 "$wineserver" -w || true
  installed="$profile/AppData/Local/Programs/TwoSets"
  shortcut="$profile/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/TwoSets.lnk"
  alike=0
  while IFS= read -r file; do
    cmp -s "$bin/$file" "$installed/$file" && alike=$((alike + 1)) || fail "installed: $file differs"
  done < <(cd "$bin" && find . -type f | sed 's|^\./||')
  if ((alike > 0)) && [[ -f "$installed/uninstall.exe" && -f "$shortcut" ]]; then
    pass "/S installs the zip's $alike files, an uninstaller and a Start menu shortcut"
  else
    fail "/S did not install into $installed with a shortcut"
  fi
  if [[ "$(registered DisplayName)" == TwoSets && "$(registered DisplayVersion)" == "$version" &&
    "$(registered QuietUninstallString)" == *'\uninstall.exe" /S' ]]; then
    pass "the installed apps list TwoSets $version with its uninstaller"
  else
    fail "no entry in the installed apps: $(timeout 60 "$wine" reg query "$uninstallKey" 2>&1 | tr -d '\r')"
  fi
  # The shortcut's program, started as Explorer starts it; the window manager closes it.
  timeout 60 "$wine" start /unix "$shortcut" >/dev/null 2>&1 &
  pids+=($!)
  window=""
  waitFor 60 eval 'window="$(xdotool search --onlyvisible --name "^TwoSets" 2>/dev/null | head -n1)"; [[ -n "$window" ]]' || true
  started=""
  pid="$(xprop -id "${window:-0}" -notype _NET_WM_PID 2>/dev/null | grep -o '[0-9]*$' || true)"
  [[ -n "$pid" ]] && started="$(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null || true)"
  if [[ -n "$window" && "$started" == *'AppData\Local\Programs\TwoSets\twosets.exe'* ]]; then
    pass "the Start menu shortcut starts the installed twosets.exe"
  else
    fail "the Start menu shortcut started no installed twosets.exe (window \"$window\", \"$started\")"
  fi
  if [[ -n "$window" ]]; then
    xdotool windowactivate --sync "$window" 2>/dev/null || true
    xdotool key alt+F4
  fi
  timeout 60 "$wineserver" -w || true
  timeout 120 "$wine" "$installed/uninstall.exe" /S >/dev/null 2>&1 || fail "the uninstaller: exit code $?"
  # The uninstaller goes on from that copy, so that it can remove its own file.
  timeout 60 "$wineserver" -w || true
  listing >"$tmp/after.txt"
  if diff "$tmp/before.txt" "$tmp/after.txt" >&2 && [[ -z "$(registered DisplayName)" ]]; then
    pass "/S uninstalls: every file, the shortcut and the entry are gone"
  else
    fail "the uninstaller left the above behind"
  fi
fi

if ((failures > 0)); then
  echo "$failures Windows check(s) failed" >&2
  exit 1
fi
echo "All Windows checks passed"

#!/usr/bin/env bash
# Checks that the commands and libraries for building, running, testing or packaging TwoSets are
# there. What is missing is installed with apt-get where there is one (Debian, Ubuntu; sudo when
# not root); elsewhere it is listed with its package names for apt, dnf, pacman and Homebrew,
# and the script fails. When everything is there it changes nothing, on any system.
# Usage: scripts/install-deps.sh [run|test|bench|web|package|windows|release]   (default: test)
set -euo pipefail

purpose="${1:-test}"

# One requirement a line: how to find it, then its package for apt, dnf, pacman and Homebrew
# ("-": that system has it anyway or has no such package).
#   cmd:NAME  a command on the PATH   pc:MODULE  a library known to pkg-config
#   gfxfont   SDL2_gfx's font header  fuzzer     clang's libFuzzer runtime
# Where releases differ, CHECK|CHECK is met by either, and an apt column A|B installs the first
# package the release has (Debian 12 and 13 have appstream-util, sid only appstreamcli; sid's Wine
# lives in another folder).
# Building and running twosets and twosets-replay.
run=(
  "cmd:cmake          cmake            cmake              cmake        cmake"
  "cmd:c++            g++              gcc-c++            gcc          -"
  "cmd:make           make             make               make         make"
  "cmd:pkg-config     pkg-config       pkgconf-pkg-config pkgconf      pkg-config"
  "cmd:rsvg-convert   librsvg2-bin     librsvg2-tools     librsvg      librsvg"
  "pc:sdl2            libsdl2-dev      SDL2-devel         sdl2         sdl2"
  "gfxfont            libsdl2-gfx-dev  SDL2_gfx-devel     sdl2_gfx     sdl2_gfx"
  "pc:libpng          libpng-dev       libpng-devel       libpng       libpng"
)
if [[ "$(uname -s)" == Linux ]]; then
  run+=("pc:x11           libx11-dev       libX11-devel       libx11       -")
fi
# The unit, whole-program, end-to-end, sanitizer and fuzz tests, the format check, the page's.
tests=(
  "pc:gtest           libgtest-dev     gtest-devel        gtest        googletest"
  "pc:gmock           libgmock-dev     gmock-devel        gtest        googletest"
  "cmd:clang++        clang            clang              clang        llvm"
  "fuzzer             libclang-rt-dev  compiler-rt        compiler-rt  llvm"
  "cmd:clang-format   clang-format     clang-tools-extra  clang        clang-format"
  "cmd:Xvfb           xvfb             xorg-x11-server-Xvfb xorg-server-xvfb -"
  "pc:xtst            libxtst-dev      libXtst-devel      libxtst      -"
  "cmd:xprop          x11-utils        xprop              xorg-xprop   -"
  "cmd:openbox        openbox          openbox            openbox      -"
)
web=(
  "cmd:em++           emscripten       emscripten         emscripten   emscripten"
  "cmd:python3        python3          python3            python       python"
)
# Node.js and npm may come from the system or from elsewhere; only a missing command asks.
node=(
  "cmd:node           nodejs           nodejs             nodejs       node"
  "cmd:npm            npm              npm                npm          node"
)
# The page's tests: headless Chromium, and Firefox ESR driven through a private X server.
browser=(
  "cmd:chromium       chromium         chromium           chromium     chromium"
  "cmd:firefox-esr    firefox-esr      -                  -            -"
  "cmd:xdotool        xdotool          xdotool            xdotool      -"
  "cmd:xdpyinfo       x11-utils        xdpyinfo           xorg-xdpyinfo -"
  "cmd:import         imagemagick      ImageMagick        imagemagick  imagemagick"
)
# scripts/package.sh deb and its test; test.sh leaves the .deb out where there is no dpkg.
package=(
  "cmd:dpkg-deb       dpkg             -                  -            -"
  "cmd:dpkg-shlibdeps dpkg-dev         -                  -            -"
  "cmd:strip          binutils         binutils           binutils     -"
  "cmd:lintian        lintian          -                  -            -"
  "cmd:desktop-file-validate desktop-file-utils desktop-file-utils desktop-file-utils desktop-file-utils"
  "cmd:appstream-util|cmd:appstreamcli appstream-util|appstream libappstream-glib appstream-glib -"
  "cmd:Xvfb           xvfb             xorg-x11-server-Xvfb xorg-server-xvfb -"
  "cmd:xprop          x11-utils        xprop              xorg-xprop   -"
)
# The Windows cross-build (scripts/windows: SDL2 and libpng from Debian's source packages, which
# dpkg-dev unpacks), its zip and installer (NSIS), and its test under Wine; Debian only.
windows=(
  "cmd:x86_64-w64-mingw32-g++-posix g++-mingw-w64-x86-64-posix - - -"
  "file:/usr/x86_64-w64-mingw32/lib/libz.a libz-mingw-w64-dev - - -"
  "cmd:dpkg-source    dpkg-dev         -                  -            -"
  "cmd:rsvg-convert   librsvg2-bin     librsvg2-tools     librsvg      librsvg"
  "file:/usr/lib/wine/wine64|file:/usr/lib/x86_64-linux-gnu/wine/wine wine64 - - -"
  "cmd:Xvfb           xvfb             xorg-x11-server-Xvfb xorg-server-xvfb -"
  "cmd:xdotool        xdotool          xdotool            xdotool      -"
  "cmd:convert        imagemagick      ImageMagick        imagemagick  imagemagick"
  "cmd:xprop          x11-utils        xprop              xorg-xprop   -"
  "cmd:openbox        openbox          openbox            openbox      -"
  "cmd:zip            zip              -                  -            -"
  "cmd:makensis       nsis             -                  -            -"
  "cmd:wrestool       icoutils         -                  -            -"
)

# Clean roots of other Debian releases (scripts/in-release.sh).
release=(
  "cmd:debootstrap    debootstrap      -                  -            -"
  "cmd:unshare        util-linux       -                  -            -"
  "cmd:git            git              git                git          git"
)

case "$purpose" in
  run) wanted=("${run[@]}") ;;
  test)
    wanted=("${run[@]}" "${tests[@]}" "${web[@]}" "${node[@]}" "${browser[@]}")
    if command -v dpkg >/dev/null; then wanted+=("${package[@]}" "${windows[@]}"); fi
    ;;
  bench) wanted=("${run[@]}" "${tests[@]}" "${web[@]}" "${node[@]}" "${browser[@]}"
    "pc:benchmark       libbenchmark-dev google-benchmark-devel benchmark google-benchmark"
    "cmd:dosbox         dosbox           dosbox             dosbox       dosbox") ;;
  web) wanted=("${run[@]}" "${web[@]}" "${node[@]}") ;;
  package) wanted=("${run[@]}" "${package[@]}") ;;
  windows) wanted=("${run[@]}" "${windows[@]}") ;;
  release) wanted=("${release[@]}") ;;
  *) echo "usage: $0 [run|test|bench|web|package|windows|release]" >&2; exit 2 ;;
esac

# Whether clang can link a libFuzzer program: its runtime sits in clang's resource folder.
have_fuzzer() {
  local dir
  command -v clang >/dev/null || return 1
  dir="$(clang -print-resource-dir 2>/dev/null)" || return 1
  compgen -G "$dir/lib/*/libclang_rt.fuzzer*.a" >/dev/null ||
    compgen -G "$dir/lib/*/*/libclang_rt.fuzzer*.a" >/dev/null
}

# The 8 x 8 font's header, where the build looks for it (src/platform/CMakeLists.txt).
have_font_header() {
  local dir
  if command -v pkg-config >/dev/null && pkg-config --exists SDL2_gfx; then
    for dir in $(pkg-config --cflags-only-I SDL2_gfx | sed 's/-I//g'); do
      [[ -f "$dir/SDL2_gfxPrimitives_font.h" ]] && return 0
    done
  fi
  for dir in /usr/include/SDL2 /usr/local/include/SDL2 /opt/homebrew/include/SDL2; do
    [[ -f "$dir/SDL2_gfxPrimitives_font.h" ]] && return 0
  done
  return 1
}

present() {
  local alternative
  if [[ "$1" == *"|"* ]]; then
    for alternative in ${1//|/ }; do
      present "$alternative" && return 0
    done
    return 1
  fi
  case "$1" in
    cmd:*) command -v "${1#cmd:}" >/dev/null ;;
    pc:*) command -v pkg-config >/dev/null && pkg-config --exists "${1#pc:}" ;;
    file:*) [[ -e "${1#file:}" ]] ;;
    fuzzer) have_fuzzer ;;
    gfxfont) have_font_header ;;
  esac
}

# Plain lists only, so that macOS's bash 3.2 runs this too.
find_missing() {
  local line check apt dnf pacman brew seen=" "
  missing=()
  for line in "${wanted[@]}"; do
    read -r check apt dnf pacman brew <<<"$line"
    [[ "$seen" == *" $check "* ]] && continue
    seen+="$check "
    present "$check" || missing+=("$check $apt $dnf $pacman $brew")
  done
}

# What is missing, with its package names, on standard error.
list_missing() {
  local line check apt dnf pacman brew
  printf '  %-26s %-20s %-22s %-20s %s\n' "needed" "apt" "dnf" "pacman" "Homebrew"
  for line in "${missing[@]}"; do
    read -r check apt dnf pacman brew <<<"$line"
    case "$check" in
      fuzzer) check="clang's libFuzzer" ;;
      gfxfont) check="SDL2_gfx's font header" ;;
      *) check="$(sed 's/\(^\||\)[a-z]*:/\1/g' <<<"$check")" ;;
    esac
    printf '  %-26s %-20s %-22s %-20s %s\n' "$check" "$apt" "$dnf" "$pacman" "$brew"
  done
} >&2

# The first of the packages A|B|... that this release's apt can install.
apt_choice() {
  local name policy
  for name in ${1//|/ }; do
    # Read whole: grep -q could end the pipe early, and pipefail take apt-cache's SIGPIPE for no.
    policy="$(apt-cache policy "$name" 2>/dev/null)"
    if [[ "$policy" =~ Candidate:\ [^\(] ]]; then
      echo "$name"
      return
    fi
  done
  echo "${1%%|*}"  # none: apt names the first as missing
}

find_missing
((${#missing[@]} == 0)) && exit 0

if command -v apt-get >/dev/null && command -v dpkg >/dev/null; then
  sudo=()
  [[ "$(id -u)" != 0 ]] && sudo=(sudo)
  # The mirror may drop a connection: apt tries each file again.
  "${sudo[@]}" apt-get -o Acquire::Retries=5 update -qq
  packages=()
  for line in "${missing[@]}"; do
    read -r _ apt _ <<<"$line"
    [[ "$apt" == - ]] && continue
    apt="$(apt_choice "$apt")"
    [[ " ${packages[*]} " != *" $apt "* ]] && packages+=("$apt")
  done
  echo "Installing: ${packages[*]}"
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o Acquire::Retries=5 install -y -qq \
    --no-install-recommends "${packages[@]}"
  # An installed package may still not bring what is looked for (a renamed file, a release that
  # moved a program): say so here, not in a later step's puzzling failure.
  find_missing
  ((${#missing[@]} == 0)) && exit 0
  echo "install-deps.sh: still missing for '$purpose' after installing:" >&2
  list_missing
  exit 1
fi

echo "install-deps.sh: missing for '$purpose' (no apt-get here to install them):" >&2
list_missing
echo "Install them with your system's package manager, then run this again." >&2
exit 1

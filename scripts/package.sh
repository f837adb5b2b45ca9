#!/usr/bin/env bash
# Builds packages of TwoSets into dist/, and lists every file it wrote there in dist/SHA256SUMS.
# Usage: scripts/package.sh [deb|source|windows]   (default: deb)
#   deb      dist/twosets_<version>_<arch>.deb and dist/twosets-replay_<version>_<arch>.deb: a
#            Release build (the CMake preset "package", in build-package/, or
#            TWOSETS_PACKAGE_BUILD=DIR) with Debian's build flags (-O2, hardening), stripped, made
#            by CPack, their dependencies found by dpkg-shlibdeps; the same bytes from any clone
#            of the same commit (SOURCE_DATE_EPOCH, unless given, is the commit's time)
#   source   dist/twosets-<version>.tar.gz: the commit's files (git archive), nothing built
#   windows  the cross-built Windows zip and its installer (scripts/windows/package.sh)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dist="$root/dist"
usage() { sed -n '2,12s/^# \{0,1\}//p' "$0"; }

# The project's version, as CMake's project() states it.
version() {
  sed -n '/^project(TwoSets/,/)/s/^ *VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt"
}

# Every file time in a package is the commit's, so that two builds of it are alike.
if [[ -z "${SOURCE_DATE_EPOCH:-}" ]]; then
  SOURCE_DATE_EPOCH="$(git -C "$root" log -1 --format=%ct 2>/dev/null || date +%s)"
fi
export SOURCE_DATE_EPOCH

# note_sum NAME: puts dist/NAME's sum into dist/SHA256SUMS in place of an earlier one (the list
# written beside and renamed, as the packages are).
note_sum() {
  local name="$1" sums="$dist/SHA256SUMS"
  {
    [[ -f "$sums" ]] && awk -v name="$name" '$2 != name && $2 != "*" name' "$sums"
    (cd "$dist" && sha256sum "$name")
  } | LC_ALL=C sort -k2 >"$sums.tmp"
  mv -f "$sums.tmp" "$sums"
}

# place FILE NAME: puts FILE into dist/ as NAME through a temporary name and a rename, so that
# dist/ never holds half a package, and notes its sum.
place() {
  local name="$2"
  mkdir -p "$dist"
  cp "$1" "$dist/.$name.tmp"
  mv -f "$dist/.$name.tmp" "$dist/$name"
  note_sum "$name"
  echo "dist/$name"
}

package_deb() {
  local build="${TWOSETS_PACKAGE_BUILD:-$root/build-package}"
  "$root/scripts/install-deps.sh" package
  # The flags Debian builds its own packages with (-O2, fortified, stack-protected, full RELRO):
  # they take the place of the Release build's own optimisation flags. The clone's folder is
  # mapped away, so that no path of this machine ends up in the programs.
  local cflags ldflags
  cflags="$(cd "$root" && DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CXXFLAGS)"
  cflags+=" $(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CPPFLAGS)"
  cflags+=" -ffile-prefix-map=$root=."
  mkdir -p "$build"
  build="$(cd "$build" && pwd)"
  [[ "$build" == "$root"/* ]] || cflags+=" -ffile-prefix-map=$build=build"
  ldflags="$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get LDFLAGS)"
  cmake -S "$root" --preset package -B "$build" -DCMAKE_C_FLAGS="$cflags" \
    -DCMAKE_CXX_FLAGS="$cflags" -DCMAKE_C_FLAGS_RELEASE=-DNDEBUG \
    -DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
  cmake --build "$build" -j"$(nproc)"
  rm -rf "$build/packages"
  (cd "$build" && cpack -G DEB >/dev/null)
  local made=("$build"/packages/*.deb) deb
  if ((${#made[@]} != 2)) || [[ ! -f "${made[0]}" ]]; then
    echo "package.sh: CPack made not the two .debs (twosets, twosets-replay) in $build/packages" >&2
    exit 1
  fi
  for deb in "${made[@]}"; do place "$deb" "$(basename "$deb")"; done
}

package_source() {
  local name work
  name="twosets-$(version)"
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' RETURN
  git -C "$root" archive --format=tar.gz --prefix="$name/" -o "$work/$name.tar.gz" HEAD
  place "$work/$name.tar.gz" "$name.tar.gz"
}

case "${1:-deb}" in
  deb) package_deb ;;
  source) package_source ;;
  windows)
    if [[ -x "$root/scripts/windows/package.sh" ]]; then
      # It names what it wrote in dist/, a line each (the zip last).
      log="$(mktemp)"
      trap 'rm -f "$log"' EXIT
      "$root/scripts/windows/package.sh" "${@:2}" | tee "$log"
      while read -r made; do
        if [[ "$made" == "$dist"/* && -f "$made" ]]; then note_sum "${made#"$dist"/}"; fi
      done <"$log"
      exit 0
    fi
    echo "package.sh: the Windows package is not available in this checkout" \
      "(no scripts/windows/package.sh)" >&2
    exit 2
    ;;
  -h | --help) usage ;;
  *) echo "package.sh: unknown package '$1'" >&2; usage >&2; exit 2 ;;
esac

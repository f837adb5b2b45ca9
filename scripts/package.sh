#!/usr/bin/env bash
# Builds a package of TwoSets into dist/.
# Usage: scripts/package.sh [deb|windows]   (default: deb)
#   deb      dist/twosets_<version>_<arch>.deb: a Release build (the CMake preset "package", in
#            build-package/, or TWOSETS_PACKAGE_BUILD=DIR) with Debian's build flags (-O2,
#            hardening), stripped, made by CPack, its dependencies found by dpkg-shlibdeps
#   windows  the cross-built Windows zip (scripts/windows/package.sh)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dist="$root/dist"
usage() { sed -n '2,7s/^# \{0,1\}//p' "$0"; }

package_deb() {
  local build="${TWOSETS_PACKAGE_BUILD:-$root/build-package}"
  "$root/scripts/install-deps.sh" package
  # The flags Debian builds its own packages with (-O2, fortified, stack-protected, full RELRO):
  # they take the place of the Release build's own optimisation flags.
  local cflags ldflags
  cflags="$(cd "$root" && DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CXXFLAGS)"
  cflags+=" $(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CPPFLAGS)"
  ldflags="$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get LDFLAGS)"
  cmake -S "$root" --preset package -B "$build" -DCMAKE_C_FLAGS="$cflags" \
    -DCMAKE_CXX_FLAGS="$cflags" -DCMAKE_C_FLAGS_RELEASE=-DNDEBUG \
    -DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
  cmake --build "$build" -j"$(nproc)"
  rm -rf "$build/packages"
  (cd "$build" && cpack -G DEB >/dev/null)
  local made=("$build"/packages/*.deb)
  if ((${#made[@]} != 1)) || [[ ! -f "${made[0]}" ]]; then
    echo "package.sh: CPack made no single .deb in $build/packages" >&2
    exit 1
  fi
  # Through a temporary name and a rename, so that dist/ never holds half a package.
  local name
  name="$(basename "${made[0]}")"
  mkdir -p "$dist"
  cp "${made[0]}" "$dist/.$name.tmp"
  mv -f "$dist/.$name.tmp" "$dist/$name"
  echo "dist/$name"
}

case "${1:-deb}" in
  deb) package_deb ;;
  windows)
    if [[ -x "$root/scripts/windows/package.sh" ]]; then
      exec "$root/scripts/windows/package.sh" "${@:2}"
    fi
    echo "package.sh: the Windows package is not available in this checkout" \
      "(no scripts/windows/package.sh)" >&2
    exit 2
    ;;
  -h | --help) usage ;;
  *) echo "package.sh: unknown package '$1'" >&2; usage >&2; exit 2 ;;
esac

#!/usr/bin/env bash
# Runs a command in a clean root of another Debian release, as a new user of it would: a fresh
# clone of this repository's HEAD in the home of a user with sudo, everything else as debootstrap
# (minbase) left it. CI runs the tests so on Debian 13 and sid; a failure there is reproduced by
# the same line, or looked at with COMMAND bash.
# Usage: scripts/in-release.sh SUITE COMMAND...   (as root, or through sudo)
#   scripts/in-release.sh trixie sh -c 'scripts/install-deps.sh test && scripts/test.sh'
# The root starts from a cached base (debootstrap's result, rebuilt after a week) under
# TWOSETS_RELEASE_CACHE (default /var/cache/twosets-releases), which also keeps the .debs apt
# fetched; whatever the command changes is thrown away when it ends. Only committed work is in
# the clone. The root reaches the network as this machine does (its mirror, resolver and CAs).
set -euo pipefail

if [[ "${1:-}" == --inside ]]; then
  # The second half, run by the first in mount and process namespaces of its own: every mount
  # and every process the command leaves goes when it ends.
  shift
  suite="$1" rootfs="$2" lower="$3" work="$4" archives="$5"
  shift 5
  mount -t overlay overlay -o "lowerdir=$lower,upperdir=$work/upper,workdir=$work/work" "$rootfs"
  mount -t proc proc "$rootfs/proc"
  mount --rbind /sys "$rootfs/sys"
  mount --make-rslave "$rootfs/sys"
  mount --rbind /dev "$rootfs/dev"
  mount --make-rslave "$rootfs/dev"
  mount --bind "$archives" "$rootfs/var/cache/apt/archives"
  cp /etc/hosts /etc/resolv.conf "$rootfs/etc/"
  # The machine's own certificate authorities, where the release's ca-certificates keeps them.
  if compgen -G "/usr/local/share/ca-certificates/*" >/dev/null; then
    mkdir -p "$rootfs/usr/local/share/ca-certificates"
    cp /usr/local/share/ca-certificates/* "$rootfs/usr/local/share/ca-certificates/"
    chroot "$rootfs" update-ca-certificates >/dev/null 2>&1
  fi
  # The root becomes this namespace's own, not a chroot: the kernel gives no chrooted process a
  # user namespace, which Chromium's sandbox needs.
  mkdir -p "$rootfs/.old-root"
  cd "$rootfs"
  /usr/sbin/pivot_root . .old-root
  cd /
  umount -l /.old-root
  rmdir /.old-root
  # The command line as it was given, word for word, run by the user's login shell in the clone.
  printf -v line '%q ' "$@"
  exec su - builder -c "cd ~/twosets && export TWOSETS_IN_RELEASE=$suite && $line"
fi

usage() {
  echo "usage: $0 SUITE COMMAND...   (for example: $0 trixie scripts/test.sh)" >&2
  exit 2
}
(($# >= 2)) || usage
suite="$1"
shift
[[ "$suite" =~ ^[a-z][a-z0-9-]*$ ]] || usage
if [[ "$(id -u)" != 0 ]]; then
  exec sudo TWOSETS_RELEASE_CACHE="${TWOSETS_RELEASE_CACHE:-}" "$0" "$suite" "$@"
fi
for tool in debootstrap unshare git; do
  command -v "$tool" >/dev/null || {
    echo "in-release.sh: needs $tool (apt-get install debootstrap util-linux git)" >&2
    exit 1
  }
done
root="$(cd "$(dirname "$0")/.." && pwd)"
cache="${TWOSETS_RELEASE_CACHE:-/var/cache/twosets-releases}"
mkdir -p "$cache/$suite-archives/partial"

# The mirror this machine's apt uses.
mirror="$(sed -n 's/^URIs: *\([^ ]*\/debian\)\/\?$/\1/p' /etc/apt/sources.list.d/*.sources 2>/dev/null |
  head -n1)"
if [[ -z "$mirror" ]]; then
  mirror="$(sed -n 's/^deb  *\(\[[^]]*\]  *\)\?\([^ ]*\/debian\)\/\? .*/\2/p' /etc/apt/sources.list \
    2>/dev/null | head -n1)"
fi
mirror="${mirror:-http://deb.debian.org/debian}"

# One run of a suite at a time (apt's cache is shared); the base is rebuilt under the same lock.
exec 9>"$cache/$suite.lock"
flock 9

# retry TRIES COMMAND...: the mirror may drop a connection now and then.
retry() {
  local tries="$1" i
  shift
  for ((i = 1; ; i++)); do
    "$@" && return 0
    ((i < tries)) || return 1
    echo "in-release.sh: failed ($*), trying again in $((i * 10)) s" >&2
    sleep $((i * 10))
  done
}

base="$cache/$suite"
if [[ ! -f "$base/.twosets-base" || -n "$(find "$base/.twosets-base" -mtime +6)" ]]; then
  echo "in-release.sh: making a $suite root from $mirror" >&2
  rm -rf "$base.new"
  retry 3 debootstrap --variant=minbase --include=sudo,git,ca-certificates "$suite" "$base.new" \
    "$mirror" >"$cache/$suite-debootstrap.log" 2>&1 || {
    tail -n 20 "$cache/$suite-debootstrap.log" >&2
    rm -rf "$base.new"
    exit 1
  }
  # sid's Release file may be past its valid-until date on a mirror that is a snapshot.
  [[ "$suite" == sid || "$suite" == unstable ]] &&
    echo 'Acquire::Check-Valid-Until "false";' >"$base.new/etc/apt/apt.conf.d/99twosets-valid-until"
  echo 'Acquire::Retries "5";' >"$base.new/etc/apt/apt.conf.d/99twosets-retries"
  chroot "$base.new" useradd --create-home --shell /bin/bash builder
  echo 'builder ALL=(ALL) NOPASSWD: ALL' >"$base.new/etc/sudoers.d/builder"
  chmod 0440 "$base.new/etc/sudoers.d/builder"
  chroot "$base.new" apt-get clean
  date -u +%FT%TZ >"$base.new/.twosets-base"
  rm -rf "$base.old"
  [[ -d "$base" ]] && mv "$base" "$base.old"
  mv "$base.new" "$base"
  rm -rf "$base.old"
fi

work="$(mktemp -d /var/tmp/twosets-release.XXXXXX)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/upper" "$work/work" "$work/root"
# The clone, made here (the root need not see this folder) and handed to the user.
home="$work/upper/home/builder"
mkdir -p "$home"
git clone --quiet --no-hardlinks "$root" "$home/twosets"
git -C "$home/twosets" checkout --quiet --detach "$(git -C "$root" rev-parse HEAD)"
uid="$(awk -F: '$1 == "builder" { print $3 ":" $4 }' "$base/etc/passwd")"
chown -R "$uid" "$home"
chroot "$base" true # the base is usable
echo "in-release.sh: $suite, $(git -C "$root" log -1 --format='%h %s' | cut -c1-72)" >&2

set +e
unshare --mount --propagation private --pid --fork --kill-child \
  "$0" --inside "$suite" "$work/root" "$base" "$work" "$cache/$suite-archives" "$@"
rc=$?
set -e
exit "$rc"

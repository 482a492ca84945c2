#!/usr/bin/env bash
# Proves the README's commands on a Debian 12 machine that has never seen the project: a pristine minbase root
# (debootstrap, then git and make only), the commit under test cloned into it, `make test` and a few seconds of
# `make play` under xvfb-run with a screenshot that must show the game. Then, where the project has `make
# package`, the package it built is installed into a second pristine root without build tools, and played there.
#
# Run as root. The pristine root is cached as a tarball under $ORBIT_FRESH_ROOT_CACHE
# (/var/cache/orbit-inn-fresh-root) so a second run skips debootstrap; downloaded .debs are kept there as
# well (a download cache: every root still installs its packages itself). The commit under test is HEAD of the
# repository this script is in; uncommitted changes are not tested. FRESH_ROOT_PACKAGE=FILE.deb tests only the
# part of a package built beforehand.
set -Eeuo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
cache=${ORBIT_FRESH_ROOT_CACHE:-/var/cache/orbit-inn-fresh-root}
jobs=${FRESH_ROOT_JOBS:-$(nproc)}
play_seconds=${FRESH_ROOT_PLAY_SECONDS:-12}
suite=bookworm

step="starting"
fail() { echo "fresh-root test FAILED at step: $step${1:+: $1}" >&2; exit 1; }
trap 'fail "command failed (exit $?) at line $LINENO"' ERR
trap 'fail "interrupted"' INT TERM
begin() {
  step=$1
  echo "=== fresh-root: $step ($(date -u +%H:%M:%S))"
}

[ "$(id -u)" -eq 0 ] || { step="checking rights"; fail "must run as root (debootstrap, chroot and mount need it)"; }
commit=$(git -C "$repo" rev-parse HEAD)
work=$(mktemp -d /var/tmp/orbit-inn-fresh-root.XXXXXX)
mounts=()

# Processes still running inside a root would keep its mounts busy; these are the test's own.
kill_inside() {
  local root=$1 pid
  for pid in $(ls /proc | grep -E '^[0-9]+$'); do
    if [ "$(readlink "/proc/$pid/root" 2>/dev/null)" = "$root" ]; then kill -9 "$pid" 2>/dev/null || true; fi
  done
}
cleanup() {
  local i root
  set +e
  trap - ERR
  for root in "$work"/*/; do kill_inside "${root%/}"; done
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    umount -R "${mounts[i]}" 2>/dev/null || umount -R -l "${mounts[i]}" 2>/dev/null
  done
  # Never delete through a mount that is still there (/dev is bound into each root).
  if grep -q " $work/" /proc/self/mounts; then
    echo "fresh-root: mounts under $work remain; leaving it in place" >&2
  elif [ -z "${FRESH_ROOT_KEEP:-}" ]; then
    rm -rf --one-file-system "$work"
  else
    echo "fresh-root: kept $work"
  fi
}
trap cleanup EXIT

drop_root() {  # $1: name; ends what runs in it, undoes its mounts and deletes it, to give its disk back
  local root="$work/$1" i kept=()
  kill_inside "$root"
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    if [[ "${mounts[i]}" == "$root/"* ]]; then
      umount -R "${mounts[i]}" 2>/dev/null || umount -R -l "${mounts[i]}" || fail "cannot unmount ${mounts[i]}"
    fi
  done
  for i in "${mounts[@]}"; do [[ "$i" == "$root/"* ]] || kept+=("$i"); done
  mounts=("${kept[@]+"${kept[@]}"}")
  ! grep -q " $root/" /proc/self/mounts || fail "mounts under $root remain"
  rm -rf --one-file-system "$root"
}

# A build root with its packages and build peaks at about 6 GiB; say so now rather than as a compiler's
# "No space left on device" half an hour later.
need_gib=${FRESH_ROOT_NEED_GIB:-7}
free_gib=$(( $(df -Pk "$work" | awk 'NR == 2 {print $4}') / 1024 / 1024 ))
if [ "$free_gib" -lt "$need_gib" ]; then
  step="checking disk space"
  fail "$work has $free_gib GiB free, the test needs about $need_gib (FRESH_ROOT_NEED_GIB)"
fi

# The machine's own Debian mirror, from its apt sources (deb822 first, then the one-line format).
mirror_for() {  # $1: suite; prints the first URI that serves it
  local want=$1 file
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    awk -v want="$want" '
      function flush() { if (types ~ /(^| )deb( |$)/ && (" " suites " ") ~ (" " want " ") && uris != "") { split(uris, u, " "); print u[1]; found = 1; exit } types = suites = uris = "" }
      /^[ \t]*#/ { next }
      /^[ \t]*$/ { flush(); next }
      /^Types:/ { sub(/^Types:[ \t]*/, ""); types = $0 }
      /^URIs:/ { sub(/^URIs:[ \t]*/, ""); uris = $0 }
      /^Suites:/ { sub(/^Suites:[ \t]*/, ""); suites = $0 }
      END { if (!found) flush() }' "$file" | head -n 1
  done
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    awk -v want="$want" '$1 == "deb" { i = 2; if ($i ~ /^\[/) { while ($i !~ /\]$/) i++; i++ } if ($(i + 1) == want) { print $i; exit } }' "$file"
  done
}

begin "finding the Debian mirror in the machine's apt sources"
mirror=$(mirror_for "$suite" | head -n 1)
security=$(mirror_for "$suite-security" | head -n 1)
[ -n "$mirror" ] || fail "no apt source for $suite in /etc/apt/sources.list or /etc/apt/sources.list.d"
echo "mirror $mirror${security:+, security $security}"

begin "preparing the pristine root (cache $cache)"
mkdir -p "$cache/archives/partial"
# One run at a time per cache: the roots share its download folder, and apt locks it.
exec 9>"$cache/run.lock"
flock -w 3600 9 || fail "another fresh-root test held $cache for an hour"
key=$(printf '%s %s %s minbase git make ca-certificates\n' "$suite" "$mirror" "$(dpkg --print-architecture)" |
  sha256sum | cut -c1-12)
tarball="$cache/$suite-minbase-$key.tar.gz"
if [ ! -s "$tarball" ]; then
  if ! command -v debootstrap >/dev/null; then
    begin "installing debootstrap on this machine"
    apt-get update -q >/dev/null
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends debootstrap >/dev/null
  fi
  begin "debootstrap $suite minbase from $mirror"
  seed="$work/seed"
  debootstrap --variant=minbase --include=git,make,ca-certificates "$suite" "$seed" "$mirror" \
    >"$work/debootstrap.log" 2>&1 || { tail -n 30 "$work/debootstrap.log" >&2; fail "debootstrap failed"; }
  # debootstrap copies the machine's own name and resolver in; a pristine root carries neither.
  rm -f "$seed/etc/hostname" "$seed/etc/resolv.conf"
  rm -rf "$seed/var/cache/apt/archives/"*.deb "$seed/var/lib/apt/lists/"*_*
  tar --numeric-owner -C "$seed" -czf "$tarball.part" .
  mv "$tarball.part" "$tarball"
  rm -rf --one-file-system "$seed"
else
  echo "cached: $tarball"
fi

new_root() {  # $1: name; unpacks a pristine root and makes it usable with chroot
  local root="$work/$1"
  mkdir -p "$root"
  tar --numeric-owner -C "$root" -xzf "$tarball"
  cp -L /etc/resolv.conf "$root/etc/resolv.conf"
  {
    echo "Types: deb"
    echo "URIs: $mirror"
    echo "Suites: $suite $suite-updates"
    echo "Components: main"
    echo "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg"
    if [ -n "$security" ]; then
      echo
      echo "Types: deb"
      echo "URIs: $security"
      echo "Suites: $suite-security"
      echo "Components: main"
      echo "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg"
    fi
  } >"$root/etc/apt/sources.list.d/debian.sources"
  rm -f "$root/etc/apt/sources.list"
  mount -t proc proc "$root/proc"; mounts+=("$root/proc")
  mount -t sysfs sysfs "$root/sys"; mounts+=("$root/sys")
  mount --rbind /dev "$root/dev"; mounts+=("$root/dev")
  mount --make-rslave "$root/dev" 2>/dev/null || true
  mount --bind "$cache/archives" "$root/var/cache/apt/archives"; mounts+=("$root/var/cache/apt/archives")
}
in_root() {  # $1: root name, $2: shell command, run with a clean environment
  # In the background and waited for, so a signal (CI's time bound) reaches the traps at once, not after it.
  chroot "$work/$1" /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    LANG=C.UTF-8 TERM=dumb bash -c "$2" &
  wait $!
}

if [ -n "${FRESH_ROOT_PACKAGE:-}" ]; then
  # Only the package's part, for a package built beforehand.
  debs=("$(realpath "$FRESH_ROOT_PACKAGE")")
else
  begin "unpacking the build root"
  new_root build
  for tool in git make; do
    in_root build "command -v $tool >/dev/null" || fail "the pristine root has no $tool"
  done

  begin "cloning $commit into the root"
  git clone -q --no-hardlinks "$repo" "$work/build/root/orbit-inn"
  git -C "$work/build/root/orbit-inn" checkout -q --detach "$commit"

  begin "make test (the README's command) in the pristine root"
  in_root build "cd /root/orbit-inn && make test JOBS=$jobs" || fail "make test failed in the pristine root"

  begin "make play under xvfb-run for ${play_seconds}s with a screenshot"
  in_root build "command -v xvfb-run >/dev/null" || fail "install-deps.sh did not install xvfb-run"
  in_root build "cd /root/orbit-inn && xvfb-run -a -s '-screen 0 1280x720x24' make play \
      ARGS='--data-dir /tmp/play --run-for $play_seconds --screenshot /tmp/play.png --screenshot-at $((play_seconds - 2))'" ||
    fail "make play failed"
  python3 "$repo/scripts/check-screenshot.py" "$work/build/tmp/play.png" || fail "the screenshot is blank or missing"
  cp "$work/build/tmp/play.png" "$cache/last-play.png"
  # The package is built apart (build/package); the test build's 4 GiB can go first.
  rm -rf --one-file-system "$work/build/root/orbit-inn/build"

  if ! grep -q '^package:' "$work/build/root/orbit-inn/Makefile"; then
    echo "=== fresh-root: passed (no make package in this commit)"
    exit 0
  fi

  begin "make package in the build root"
  in_root build "cd /root/orbit-inn && make package JOBS=$jobs" || fail "make package failed"
  built=("$work/build/root/orbit-inn/build/"orbit-inn_*_amd64.deb)
  [ -f "${built[0]}" ] || fail "make package made no build/orbit-inn_*_amd64.deb"
  cp "${built[0]}" "$work/"
  debs=("$work/$(basename "${built[0]}")")
  begin "removing the build root"
  drop_root build
fi

begin "installing the package into a pristine root without build tools"
new_root player
cp "${debs[0]}" "$work/player/root/"
deb=$(basename "${debs[0]}")
in_root player "cd /root && apt-get update -q >/dev/null && DEBIAN_FRONTEND=noninteractive apt-get install -y -q ./$deb" \
  >"$work/player-install.log" 2>&1 || { tail -n 30 "$work/player-install.log" >&2; fail "apt-get install ./$deb"; }
for tool in g++ cc cmake; do
  ! in_root player "command -v $tool >/dev/null" || fail "the player's root has $tool: the package pulled in build tools"
done

# A player plays as a user of their own, whose PATH has /usr/games, with the default data directory.
in_root player "useradd -m -s /bin/bash player" || fail "adding a user to the player's root"
as_player() {
  chroot --userspec=player:player "$work/player" /usr/bin/env -i HOME=/home/player USER=player LANG=C.UTF-8 \
    PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games TERM=dumb bash -c "cd && $1" &
  wait $!
}

begin "orbit-inn --version in the player's root"
version=$(as_player "orbit-inn --version") || fail "orbit-inn --version failed (is it on the PATH?)"
echo "$version"
want=$(dpkg-deb -f "${debs[0]}" Version)
[ "$version" = "orbit-inn $want" ] || fail "--version says '$version', the package is $want"

begin "a headless autoplay run of 120 s from the package"
as_player "orbit-inn --headless --autoplay --run-for 120 --report R" || fail "the headless run failed"
python3 "$repo/scripts/check-report.py" "$work/player/home/player/R" || fail "the report's coins balance is wrong"
[ -s "$work/player/home/player/.local/share/orbit-inn/orbit-inn.log" ] ||
  fail "no log file in the player's data directory"

begin "a windowed screenshot from the package (xvfb installed for the check only)"
in_root player "DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends xvfb xauth >/dev/null" ||
  fail "installing xvfb for the check"
as_player "xvfb-run -a -s '-screen 0 1280x720x24' orbit-inn --run-for $play_seconds \
    --screenshot pkg.png --screenshot-at $((play_seconds - 2))" || fail "the windowed run failed"
python3 "$repo/scripts/check-screenshot.py" "$work/player/home/player/pkg.png" || fail "the package's screenshot is blank"
cp "$work/player/home/player/pkg.png" "$cache/last-package.png"

step="done"
echo "=== fresh-root: passed"

#!/usr/bin/env bash
# Builds shotnote and runs its Wayland tests on sway in Debian unstable, whose sway (1.12 and
# later) offers the standard data-control protocol, ext_data_control_manager_v1, beside
# wlroots' older one: the tests then show the standard one spoken. Run by hand, not by CI: a
# minimal Debian unstable (sid) root made with debootstrap from the Debian archive that this
# machine's own apt sources name. An archive that keeps a snapshot of unstable may serve a
# Release file that has expired, so apt in the root does not check its date. The source tree
# is mounted into the root read-only; the root and its build live in build-debian-unstable/
# and are reused by a later run. Every mount is undone on every way out, and any process left
# running inside the root is ended first.
# Needs to run as root on Debian (bash scripts/install-deps.sh test installs debootstrap).
set -euo pipefail
cd "$(dirname "$0")/../.."

release=unstable
work="$PWD/build-debian-unstable"
root="$work/root"
ready="$root/.shotnote-root-ready"
source="$PWD"

mounted=()
mount_into_root() { # mount_into_root <mount options...> <target inside the root>
    local target="$root${*: -1}"
    mkdir -p "$target"
    mount "${@:1:$#-1}" "$target"
    mounted+=("$target")
}

end_processes_in_root() {
    local process signal
    for signal in TERM KILL; do
        for process in /proc/[0-9]*; do
            if [[ $(readlink "$process/root" 2>/dev/null) == "$root" ]]; then
                kill "-$signal" "${process#/proc/}" 2>/dev/null || true
            fi
        done
        sleep 0.5
    done
}

cleanup() {
    local status=$?
    end_processes_in_root
    local i target
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
        target=${mounted[i]}
        umount "$target" 2>/dev/null || { sleep 1; umount "$target"; } ||
            { echo "test-debian-unstable: could not unmount $target; detaching it" >&2; umount -l "$target"; }
    done
    exit "$status"
}
trap cleanup EXIT
trap "exit 130" INT TERM

if [[ ! -f $ready ]]; then
    rm -rf "$root"
    mkdir -p "$work"
    archive=$(bash scripts/dev/debian-archive.sh)
    echo "Making a Debian unstable root from $archive"
    debootstrap --variant=minbase "$release" "$root" "$archive" >"$work/debootstrap.log" 2>&1 ||
        { tail -n 20 "$work/debootstrap.log" >&2; exit 1; }
    echo 'Acquire::Check-Valid-Until "false";' >"$root/etc/apt/apt.conf.d/99shotnote-snapshot"
    touch "$ready"
fi

mount_into_root -t proc proc /proc
mount_into_root --bind /dev /dev
mount_into_root --bind /dev/pts /dev/pts
mount_into_root --bind "$source" /src
mount -o remount,bind,ro "$root/src"

in_root() {
    chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
        "$@"
}

in_root bash /src/scripts/install-deps.sh e2e-test
# shellcheck disable=SC2016 # the format is dpkg-query's, not the shell's
echo "sway in the Debian unstable root: $(in_root dpkg-query -W -f='${Version}' sway)"

in_root cmake -S /src -B /build -DBUILD_TESTING=ON >/dev/null
in_root cmake --build /build -j"$(nproc)" --target shotnote wayland_e2e_test every_platform_test
# The Wayland tests on sway: those of shotnote in a Wayland session, and the shared table of
# cases run there.
in_root /build/tests/e2e/wayland_e2e_test
in_root /build/tests/e2e/every_platform_test --gtest_filter='Wayland/*'

# shellcheck shell=bash
# A minimal Debian root for a leg of the tests, for the scripts that run one
# (scripts/dev/test-debian13.sh, scripts/dev/test-debian-unstable.sh), sourced by them from the
# source tree. enter_debian_root <release> <leg name> <work folder> [apt setting] makes the
# root with debootstrap, from the Debian archive that this machine's own apt sources name, in
# <work folder>/root, unless an earlier run left it ready; an apt setting given is written into
# the root's apt configuration. It then mounts /proc, /dev, /dev/pts and the source tree (at /src,
# read-only) into it; every mount is undone on every way out, and any process left running inside
# the root is ended first. in_root <command...> runs a command inside, with a clean environment.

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

leave_debian_root() {
    local status=$?
    end_processes_in_root
    local i target
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
        target=${mounted[i]}
        umount "$target" 2>/dev/null || { sleep 1; umount "$target"; } ||
            { echo "$leg: could not unmount $target; detaching it" >&2; umount -l "$target"; }
    done
    if findmnt -rn -o TARGET | grep -qF "$root/"; then
        echo "$leg: mounts are left below $root:" >&2
        findmnt -rn -o TARGET | grep -F "$root/" >&2
        status=1
    fi
    exit "$status"
}

enter_debian_root() {
    local release=$1 work=$3 apt_setting=${4:-}
    leg=$2
    root="$work/root"
    local ready="$root/.shotnote-root-ready" source="$PWD" archive
    trap leave_debian_root EXIT
    trap "exit 130" INT TERM
    if [[ ! -f $ready ]]; then
        rm -rf "$root"
        mkdir -p "$work"
        archive=$(bash scripts/dev/debian-archive.sh)
        echo "Making a Debian $release root from $archive"
        debootstrap --variant=minbase "$release" "$root" "$archive" >"$work/debootstrap.log" 2>&1 ||
            { tail -n 20 "$work/debootstrap.log" >&2; exit 1; }
        if [[ -n $apt_setting ]]; then
            echo "$apt_setting" >"$root/etc/apt/apt.conf.d/99shotnote"
        fi
        touch "$ready"
    fi
    mount_into_root -t proc proc /proc
    mount_into_root --bind /dev /dev
    mount_into_root --bind /dev/pts /dev/pts
    mount_into_root --bind "$source" /src
    mount -o remount,bind,ro "$root/src"
}

in_root() {
    chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
        "$@"
}

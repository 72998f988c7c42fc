#!/usr/bin/env bash
# Builds shotnote against Exiv2 0.28 and runs its unit and end-to-end tests (X11 and Wayland)
# there, then builds, checks, installs and runs its Debian 13 package, and follows the README's
# install for Debian (scripts/install.sh on the source unpacked in the root): in a minimal Debian 13
# (trixie) root made with debootstrap from the Debian archive that this machine's own apt
# sources name. The source tree is mounted into the root read-only; the root and its builds live
# in build-debian13/ and are reused by a later run. Every mount is undone on every way out, and
# any process left running inside the root is ended first.
# Needs to run as root on Debian (bash scripts/install-deps.sh test installs debootstrap).
set -euo pipefail
cd "$(dirname "$0")/../.."

# shellcheck source=scripts/lib/debian-root.sh
source scripts/lib/debian-root.sh
source="$PWD"
enter_debian_root trixie test-debian13 "$PWD/build-debian13"

in_root bash /src/scripts/install-deps.sh e2e-test
# Nemo, Dolphin, Caja, Thunar and Nautilus, which Debian 13 packages, with what reads their
# context menus.
in_root bash /src/scripts/install-deps.sh file-managers
echo "Exiv2 in the Debian 13 root: $(in_root pkg-config --modversion exiv2)"

in_root cmake -S /src -B /build -DBUILD_TESTING=ON >/dev/null
in_root cmake --build /build -j"$(nproc)"
# The checks of the shipped files and of the desktop notifications need programs that this leg
# does not install; they run on Debian 12. So do the tests beside the clipboard managers of
# desktops other than Xfce and on GNOME and Weston: neither the hand-over nor the route to the
# clipboard depends on the Exiv2 release line this leg is for, and Cinnamon's settings daemon
# and GNOME Shell would each bring some hundreds of packages into the root. The Windows and
# macOS programs are built and checked on Debian 12.
in_root ctest --test-dir /build --output-on-failure -j2 \
    -LE 'distribution|desktop|clipboard-managers|wayland-compositors|windows|macos'

# The Debian 13 package, built against Exiv2 0.28 here, checked by lintian here, installed with
# apt-get and run on an X server of its own, as on Debian 12.
in_root bash /src/scripts/dev/test-package.sh /build-package

# The README's install for Debian and Ubuntu, as a user follows it: the source unpacked in a
# folder of the root (the files of the source tree, as an archive of it holds them), then
# scripts/install.sh as root, which builds the package there and installs it with apt; the
# installed shotnote then copies the sample photo's line on an X server of its own. Without the
# package's recommendations, which would bring a notification server and GTK into the root; the
# package is removed again afterwards, so that the next run finds the root as this one did.
unpacked="$root/root/shotnote-source"
rm -rf "$unpacked"
mkdir -p "$unpacked"
if git -C "$source" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$source" ls-files -z --cached --others --exclude-standard |
        (cd "$source" && while IFS= read -r -d '' file; do
            [[ -e $file ]] && printf '%s\0' "$file"
        done) | tar -C "$source" --null -T - -cf - | tar -C "$unpacked" -xf -
else
    tar -C "$source" --exclude='./build*' -cf - . | tar -C "$unpacked" -xf -
fi
in_root bash -c 'cd /root/shotnote-source && bash scripts/install.sh --no-recommends &&
    bash scripts/dev/check-installed.sh'
in_root apt-get remove -y -qq shotnote >/dev/null

#!/usr/bin/env bash
# Builds the Debian package for the release of this machine (Debian 12 or 13), checks its
# control fields and contents, has lintian check it, installs it with apt-get, checks the
# hardening of the installed programs, runs them against a private X server and reads the
# clipboard back, then removes the package again so the machine is left as it was and the
# script can run again.
# Usage: test-package.sh [build-folder]   (default build-package, in the source tree)
set -euo pipefail
cd "$(dirname "$0")/../.."

bash scripts/install-deps.sh package
# shellcheck source=scripts/lib/debian-package.sh
source scripts/lib/debian-package.sh

build_debian_package "${1:-build-package}"
echo "Built $deb"

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# --- control fields -------------------------------------------------------------------------
# The release the package is built for, named in its version, and the Exiv2 library there.
release=$(. /etc/os-release && echo "$VERSION_ID")
case $release in
12) exiv2_library="libexiv2-27 (>= 0.27*" ;;
13) exiv2_library="libexiv2-28 (>= 0.28*" ;;
*)
    echo "test-package: no expectations for Debian release '$release'" >&2
    exit 1
    ;;
esac
# The package's version: the project's, as CMakeLists.txt states it, then the packaging's.
version="$(sed -n 's/^project(shotnote VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)-1~deb$release"
architecture=$(dpkg --print-architecture)
[[ $(basename "$deb") == "shotnote_${version}_${architecture}.deb" ]] || fail "file name $deb"
expect_field() {
    local field=$1 pattern=$2 value
    value=$(dpkg-deb -f "$deb" "$field")
    # shellcheck disable=SC2053 # the pattern is a glob on purpose
    [[ $value == $pattern ]] || fail "$field is '$value', expected '$pattern'"
}
expect_field Package shotnote
expect_field Version "$version"
expect_field Architecture "$architecture"
expect_field Section graphics
expect_field Priority optional
expect_field Maintainer "?*<?*@?*>"
expect_field Recommends "wl-clipboard, libwayland-client0, default-dbus-session-bus \
| dbus-session-bus, notification-daemon"
expect_field Description "copy the shooting data of a photo to the clipboard"$'\n'" ?*"
expect_field Depends "*$exiv2_library*"
expect_field Depends "*libxcb1*"
# shotnote-notify's notifications, through sd-bus.
expect_field Depends "*libsystemd0*"
# shotnote-thunar-action is a Python script; Caja and Nautilus read the file managers' items
# through their extensions.
expect_field Depends "*python3*"
expect_field Suggests "python3-caja, python3-nautilus"
# Loaded at run time, only in a Wayland session: recommended, not required.
depends=$(dpkg-deb -f "$deb" Depends)
[[ $depends != *libwayland* && $depends != *libffi* ]] || fail "Depends names Wayland: $depends"

# --- contents: exactly these files, the program executable --------------------------------
files=$(dpkg-deb -c "$deb" | awk '$1 ~ /^-/ {print $1, $6}' | LC_ALL=C sort -k2)
# Each language of the translations has its catalogue and its example settings.
translated_files=$(for language in $(grep -v '^#' po/LINGUAS); do
    printf -- '-rw-r--r-- ./usr/share/%s\n' "doc/shotnote/examples/$language/notify.conf" \
        "locale/$language/LC_MESSAGES/shotnote.mo"
done)
expected_files=$(LC_ALL=C sort -k2 <<<"$translated_files
-rwxr-xr-x ./usr/bin/shotnote
-rwxr-xr-x ./usr/bin/shotnote-notify
-rwxr-xr-x ./usr/bin/shotnote-thunar-action
-rw-r--r-- ./usr/share/applications/shotnote.desktop
-rw-r--r-- ./usr/share/bash-completion/completions/shotnote
-rw-r--r-- ./usr/share/caja-python/extensions/shotnote.py
-rw-r--r-- ./usr/share/doc/shotnote/changelog.Debian.gz
-rw-r--r-- ./usr/share/doc/shotnote/changelog.gz
-rw-r--r-- ./usr/share/doc/shotnote/copyright
-rw-r--r-- ./usr/share/doc/shotnote/examples/notify.conf
-rw-r--r-- ./usr/share/icons/hicolor/128x128/apps/shotnote.png
-rw-r--r-- ./usr/share/icons/hicolor/16x16/apps/shotnote.png
-rw-r--r-- ./usr/share/icons/hicolor/22x22/apps/shotnote.png
-rw-r--r-- ./usr/share/icons/hicolor/24x24/apps/shotnote.png
-rw-r--r-- ./usr/share/icons/hicolor/256x256/apps/shotnote.png
-rw-r--r-- ./usr/share/icons/hicolor/32x32/apps/shotnote.png
-rw-r--r-- ./usr/share/icons/hicolor/48x48/apps/shotnote.png
-rw-r--r-- ./usr/share/icons/hicolor/64x64/apps/shotnote.png
-rw-r--r-- ./usr/share/icons/hicolor/scalable/apps/shotnote.svg
-rw-r--r-- ./usr/share/kio/servicemenus/shotnote.desktop
-rw-r--r-- ./usr/share/lintian/overrides/shotnote
-rw-r--r-- ./usr/share/man/man1/shotnote-notify.1.gz
-rw-r--r-- ./usr/share/man/man1/shotnote-thunar-action.1.gz
-rw-r--r-- ./usr/share/man/man1/shotnote.1.gz
-rw-r--r-- ./usr/share/nautilus-python/extensions/shotnote.py
-rw-r--r-- ./usr/share/nemo/actions/shotnote.nemo_action
-rw-r--r-- ./usr/share/shotnote/shotnote.uca.xml")
[[ $files == "$expected_files" ]] || fail "the package holds:"$'\n'"$files"

# --- lintian: no tag at all, pedantic and experimental ones included -------------------------
# Tags judged wrong for this package are overridden, each with its reason, in the package's
# usr/share/lintian/overrides/shotnote (packaging/debian/lintian-overrides); lintian leaves them out here.
lintian_tags=$(lintian --pedantic --display-info --display-experimental "$deb" 2>/dev/null) ||
    fail "lintian ended with status $?"
[[ -z $lintian_tags ]] || fail "lintian reports:"$'\n'"$lintian_tags"

# --- install, run, remove -------------------------------------------------------------------
if dpkg-query -W -f='${Status}' shotnote 2>/dev/null | grep -q 'install ok installed'; then
    echo "FAIL: shotnote is installed already; remove it first (apt-get remove shotnote)"
    exit 1
fi
# Other package operations may hold the dpkg lock for a while; wait for it instead of failing.
apt_get=(apt-get -o DPkg::Lock::Timeout=300 -y -qq)
cleanup() {
    DEBIAN_FRONTEND=noninteractive "${apt_get[@]}" remove shotnote >/dev/null
}
trap cleanup EXIT
# Recommends are left out so that removing shotnote restores the machine's package set.
DEBIAN_FRONTEND=noninteractive "${apt_get[@]}" install --no-install-recommends "$deb" >/dev/null

[[ -f /usr/share/applications/shotnote.desktop ]] || fail "the desktop entry is not installed"
[[ -f /usr/share/bash-completion/completions/shotnote ]] || fail "the completion is not installed"
cmp -s packaging/debian/copyright /usr/share/doc/shotnote/copyright ||
    fail "/usr/share/doc/shotnote/copyright is not packaging/debian/copyright"
cmp -s CHANGELOG.md <(gzip -dc /usr/share/doc/shotnote/changelog.gz) ||
    fail "/usr/share/doc/shotnote/changelog.gz does not unpack to CHANGELOG.md"
# Its top entry, "shotnote (VERSION) DISTRIBUTION; urgency=...", names the package's version.
changelog_version=$(gzip -dc /usr/share/doc/shotnote/changelog.Debian.gz |
    sed -n '1s/^shotnote (\([^)]*\)) .*/\1/p') || true
[[ $changelog_version == "$version" ]] ||
    fail "changelog.Debian.gz names version '$changelog_version', not $version"

bash tests/distribution/check_hardening.sh /usr/bin/shotnote /usr/bin/shotnote-notify ||
    fail "the installed programs are not hardened"
# The Wayland library is loaded only in a Wayland session: the programs do not link it.
for program in shotnote shotnote-notify; do
    linked=$(ldd /usr/bin/$program | grep -E 'libwayland|libffi') && fail "$program links $linked"
done

# The programs as a user first meets them: their manual pages, and the line on the clipboard.
bash scripts/dev/check-installed.sh || fail "the installed programs' checks failed"

echo "package checks: $failures failed"
((failures == 0))

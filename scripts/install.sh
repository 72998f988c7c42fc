#!/usr/bin/env bash
# Builds the Debian package of shotnote for the release of this machine and installs it with
# apt, as root: the build tools that are missing first, then the package, built in a temporary
# folder, with the libraries it depends on and what it recommends. It checks what it can before
# it installs anything, and stops there when the build could not succeed.
# Usage: sudo bash scripts/install.sh [--remove-build-tools] [--no-recommends]
#   --remove-build-tools  afterwards, or when a step fails, remove again the build tools that
#                         this run installed (and the packages they brought), keeping what
#                         shotnote needs
#   --no-recommends       install the package without what it recommends (wl-clipboard, and
#                         a notification server for the file managers' notifications), as on a
#                         machine without a desktop
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/lib/packages.sh
source scripts/lib/packages.sh
# shellcheck source=scripts/lib/debian-package.sh
source scripts/lib/debian-package.sh

usage="Usage: sudo bash scripts/install.sh [--remove-build-tools] [--no-recommends]"
remove_build_tools=no
recommends=()
for argument in "$@"; do
    case $argument in
    --remove-build-tools) remove_build_tools=yes ;;
    --no-recommends) recommends=(--no-install-recommends) ;;
    *)
        echo "$usage" >&2
        exit 2
        ;;
    esac
done

stop() {
    echo "install.sh: $*" >&2
    echo "install.sh: nothing was installed." >&2
    exit 1
}

if ((EUID != 0)); then
    stop "it installs packages with apt, so it runs as root: sudo bash scripts/install.sh"
fi
if ! command -v apt-get >/dev/null || ! command -v dpkg-query >/dev/null; then
    stop "it needs Debian's apt; elsewhere, see \"Other distributions\" in the README"
fi

release=$(. /etc/os-release && echo "${PRETTY_NAME:-this system}")
cat <<EOF
Building shotnote's Debian package for $release and installing it with apt.
It needs root, the network (apt fetches the build tools and the libraries from the release's
archive), about 6 minutes on two cores, and about 650 MB of disk: the build tools take about
430 MB, apt's package lists about 80 MB and its downloads about 100 MB (until 'apt-get clean');
the build itself takes a few MB in a temporary folder, removed at the end.
EOF

# --- what apt offers here, before anything is installed ---------------------------------------
echo
echo "Reading what the release's archive offers (apt-get update):"
apt-get update || stop "apt-get update failed: check the network and /etc/apt/sources.list"

# The version that is installed, or else the one apt would install; empty when it has none.
# apt-cache takes a name with a regular expression's characters, such as g++, for a pattern too,
# so only the package's own part of its answer is read.
offered_version() {
    apt-cache policy "$1" 2>/dev/null |
        awk -v name="$1:" '/^[^ ]/ {ours = ($0 == name)}
             ours && $1 == "Installed:" && $2 != "(none)" {installed = $2}
             ours && $1 == "Candidate:" && $2 != "(none)" {candidate = $2}
             END {print installed ? installed : candidate}'
}

unavailable=()
for package in "${build_packages[@]}" "${debian_package_tools[@]}"; do
    [[ -n $(offered_version "$package") ]] || unavailable+=("$package")
done
if ((${#unavailable[@]} > 0)); then
    stop "apt offers no ${unavailable[*]} here; the release's main archive must be among apt's sources"
fi
minimum_cmake=$(sed -n 's/^cmake_minimum_required(VERSION \([0-9.]*\)).*/\1/p' CMakeLists.txt)
cmake_version=$(offered_version cmake)
if ! dpkg --compare-versions "${cmake_version%%-*}" ge "$minimum_cmake"; then
    stop "the build needs CMake $minimum_cmake or later, and this release has $cmake_version" \
        "(Debian 12, Ubuntu 24.04 and later releases have one)"
fi
exiv2_version=$(offered_version libexiv2-dev)
if ! dpkg --compare-versions "${exiv2_version%%-*}" ge 0.27; then
    stop "shotnote needs Exiv2 0.27 or 0.28, and this release has $exiv2_version"
fi

mapfile -t missing < <(missing_packages "${build_packages[@]}" "${debian_package_tools[@]}")
installed_packages() {
    dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' | awk '$1 == "ii" {print $2}' | sort
}
before=$(mktemp)
build=$(mktemp -d /var/tmp/shotnote-package.XXXXXX)
brought=""
# Removes the build tools that this run installed, with the packages they brought, less what
# shotnote needs: a build tool that the installed package depends on stays (python3, which
# writes the translated examples in the build and runs the Thunar command and the file
# managers' extensions), with what it brought.
remove_brought_tools() {
    if [[ -z $brought ]]; then
        echo "No build tools to remove: this run installed none."
        return
    fi
    local needed tools removable
    needed=$(dpkg-query -W -f='${Depends}' shotnote 2>/dev/null | tr ',|' '\n\n' |
        sed 's/(.*//; s/:.*//; s/ //g' | sort -u)
    mapfile -t tools < <(printf '%s\n' "${missing[@]}" | sort | comm -23 - <(printf '%s\n' "$needed"))
    mapfile -t removable < <(apt-get -s remove --autoremove "${tools[@]}" |
        awk '/^Remv / {print $2}' | sort | comm -12 - <(printf '%s\n' "$brought"))
    echo "Removing the build tools again: ${removable[*]}"
    apt-get remove -y "${removable[@]}"
}
finish() {
    local status=$?
    if ((status != 0)) && [[ $remove_build_tools == yes && -n $brought ]]; then
        echo "install.sh: a step failed; removing the build tools that it installed." >&2
        remove_brought_tools || true
    fi
    rm -rf "$build" "$before"
    exit "$status"
}
trap finish EXIT

# --- the build tools, the build, the package ------------------------------------------------
echo
if ((${#missing[@]} > 0)); then
    echo "Installing the build tools: ${missing[*]} (and the packages they need)."
    installed_packages >"$before"
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
    # The packages that the build tools brought, so that only they are ever removed again.
    brought=$(comm -13 "$before" <(installed_packages))
else
    echo "The build tools are installed already."
fi

echo
echo "Building the package in $build (removed at the end):"
build_debian_package "$build"
echo "Built $(basename "$deb")"
# A copy of the package stays in the source folder, owned by the user who ran sudo, so that it
# can be installed again or on another machine of the same release.
cp "$deb" .
if [[ -n ${SUDO_UID:-} ]]; then
    chown "$SUDO_UID:${SUDO_GID:-$SUDO_UID}" "$(basename "$deb")"
fi

echo
echo "Installing it: /usr/bin/shotnote, /usr/bin/shotnote-notify, the manual pages, the bash"
echo "completion, the desktop entry \"Copy shooting data\" and the file managers' items, with the"
echo "libraries they need."
if ((${#recommends[@]} == 0)); then
    echo "apt adds what the package recommends, unless it is set not to: wl-clipboard, and a"
    echo "notification server for the file managers' notifications."
fi
DEBIAN_FRONTEND=noninteractive apt-get install -y "${recommends[@]}" "$PWD/$(basename "$deb")"

if [[ $remove_build_tools == yes ]]; then
    remove_brought_tools
fi

version=$(dpkg-query -W -f='${Version}' shotnote)
echo
echo "shotnote $version is installed: try it with 'shotnote photo.jpg', or see 'man shotnote'."
echo "The package file $(basename "$deb") is in $PWD."

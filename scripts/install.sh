#!/usr/bin/env bash
# Builds the Debian package of shotnote for the release of this machine and installs it with
# apt, as root: the build tools that are missing first, then the package in build-package/, then
# the package itself, with the libraries it depends on and what it recommends.
# Usage: sudo bash scripts/install.sh [--remove-build-tools] [--no-recommends]
#   --remove-build-tools  afterwards, remove again the build tools that this run installed
#                         (and the packages they brought), keeping what shotnote needs
#   --no-recommends       install the package without what it recommends (wl-clipboard, and
#                         gdbus and a notification server for the desktop entry's notifications),
#                         as on a machine without a desktop
set -euo pipefail
cd "$(dirname "$0")/.."

remove_build_tools=no
recommends=()
for argument in "$@"; do
    case $argument in
    --remove-build-tools) remove_build_tools=yes ;;
    --no-recommends) recommends=(--no-install-recommends) ;;
    *)
        echo "Usage: sudo bash scripts/install.sh [--remove-build-tools] [--no-recommends]" >&2
        exit 2
        ;;
    esac
done

if ((EUID != 0)); then
    echo "install.sh installs packages with apt: run it as root (sudo bash scripts/install.sh)" >&2
    exit 1
fi
if ! command -v apt-get >/dev/null || ! command -v dpkg-query >/dev/null; then
    echo "install.sh needs Debian's apt; elsewhere, see \"Other distributions\" in" \
        "doc/installing-on-linux.md" >&2
    exit 1
fi

# What building the package takes: the compiler and CMake, the headers of Exiv2, libxcb and
# libwayland-client, and dpkg-shlibdeps (dpkg-dev, which runs file) to work out the package's
# dependencies.
build_tools=(g++ cmake make pkg-config libexiv2-dev libxcb1-dev libwayland-dev dpkg-dev file)

installed_packages() {
    dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' | awk '$1 == "ii" {print $2}' | sort
}

missing=()
for package in "${build_tools[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done

release=$(. /etc/os-release && echo "${PRETTY_NAME:-this system}")
echo "Building shotnote's Debian package for $release and installing it with apt."
if ((${#missing[@]} > 0)); then
    echo "Installing the build tools first: ${missing[*]} (and the packages they need)."
else
    echo "The build tools are installed already."
fi

before=$(mktemp)
trap 'rm -f "$before"' EXIT
installed_packages >"$before"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
if ((${#missing[@]} > 0)); then
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
# The packages that the build tools brought, so that only they are ever removed again.
brought=$(comm -13 "$before" <(installed_packages))

build=build-package
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"
rm -f "$build"/shotnote_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
debs=("$build"/shotnote_*.deb)
deb=$(realpath "${debs[0]}")
echo "Built $deb"
echo "Installing it: /usr/bin/shotnote, /usr/bin/shotnote-notify, the manual pages, the bash"
echo "completion and the desktop entry \"Copy shooting data\", with the libraries they need."
if ((${#recommends[@]} == 0)); then
    echo "apt adds what the package recommends, unless it is set not to: wl-clipboard, and gdbus"
    echo "and a notification server for the desktop entry's notifications."
fi
apt-get install -y "${recommends[@]}" "$deb"

if [[ $remove_build_tools == yes ]]; then
    if [[ -z $brought ]]; then
        echo "No build tools to remove: this run installed none."
    else
        # What apt would take away with the build tools that were missing, less what shotnote
        # needs and what this run did not install.
        mapfile -t removable < <(apt-get -s remove --autoremove "${missing[@]}" |
            awk '/^Remv / {print $2}' | sort | comm -12 - <(printf '%s\n' "$brought"))
        echo "Removing the build tools again: ${removable[*]}"
        apt-get remove -y -qq "${removable[@]}" >/dev/null
    fi
fi

version=$(dpkg-query -W -f='${Version}' shotnote)
echo "shotnote $version is installed: try it with 'shotnote photo.jpg', or see 'man shotnote'."

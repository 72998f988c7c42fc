# shellcheck shell=bash disable=SC2034 # the scripts that source it read its lists
# The Debian packages that building shotnote takes, listed once for the scripts that install
# them: scripts/install.sh, which builds the Debian package for users, and
# scripts/install-deps.sh, which installs what each kind of development build needs.

# The compiler, CMake and the headers of the libraries that the programs link or load, sd-bus's
# (libsystemd) among them, wayland-scanner (libwayland-bin), which generates the Wayland
# data-control protocols' code; rsvg-convert (librsvg2-bin), which renders the icon's sizes;
# gettext, which compiles the translations of po/ and writes them into the desktop entry and
# the file managers' items, and python3, which writes the example settings in each language.
build_packages=(g++ cmake make pkg-config libexiv2-dev libxcb1-dev libwayland-dev libwayland-bin
    libsystemd-dev librsvg2-bin gettext python3)

# What turning a build into a Debian package adds: dpkg-shlibdeps (dpkg-dev, which runs file)
# works out the package's dependencies.
debian_package_tools=(dpkg-dev file)

# missing_packages NAME...: prints those of the packages given that are not installed.
missing_packages() {
    local package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'
        then
            echo "$package"
        fi
    done
}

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

# shellcheck source=scripts/lib/debian-root.sh
source scripts/lib/debian-root.sh
source="$PWD"
enter_debian_root unstable test-debian-unstable "$PWD/build-debian-unstable" 'Acquire::Check-Valid-Until "false";'

in_root bash /src/scripts/install-deps.sh e2e-test
# shellcheck disable=SC2016 # the format is dpkg-query's, not the shell's
echo "sway in the Debian unstable root: $(in_root dpkg-query -W -f='${Version}' sway)"

in_root cmake -S /src -B /build -DBUILD_TESTING=ON >/dev/null
in_root cmake --build /build -j"$(nproc)" --target shotnote wayland_e2e_test every_platform_test
# The Wayland tests on sway: those of shotnote in a Wayland session, and the shared table of
# cases run there.
in_root /build/tests/e2e/wayland_e2e_test
in_root /build/tests/e2e/every_platform_test --gtest_filter='Wayland/*'

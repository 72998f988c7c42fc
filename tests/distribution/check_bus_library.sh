#!/usr/bin/env bash
# Checks that only shotnote-notify loads a D-Bus library: shotnote's start-up, which every
# copy from a script pays, stays that of Exiv2 and libxcb. Reads the libraries that each program
# loads at start, its own and theirs, with ldd.
#   check_bus_library.sh SHOTNOTE SHOTNOTE_NOTIFY
set -euo pipefail

shotnote=$1
shotnote_notify=$2
# sd-bus (libsystemd), libdbus and GDBus (libgio, with GLib beneath it).
bus_libraries='^(libsystemd|libdbus-1|libgio-2\.0|libglib-2\.0)\.so'

loaded_libraries() {
    ldd "$1" | awk '{print $1}'
}

failures=0
shotnote_libraries=$(loaded_libraries "$shotnote")
if grep -E "$bus_libraries" <<<"$shotnote_libraries"; then
    echo "FAIL: $shotnote loads a D-Bus library (above)"
    failures=$((failures + 1))
fi
notify_libraries=$(loaded_libraries "$shotnote_notify")
if ! grep -qE '^libsystemd\.so' <<<"$notify_libraries"; then
    echo "FAIL: $shotnote_notify does not load sd-bus (libsystemd); it loads:"
    echo "$notify_libraries"
    failures=$((failures + 1))
fi
echo "$shotnote loads:"
echo "$shotnote_libraries"
((failures == 0))

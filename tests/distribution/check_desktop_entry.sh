#!/usr/bin/env bash
# Validates the desktop entry with desktop-file-validate (package desktop-file-utils), which
# must print nothing, and checks the keys of the entry that names shotnote-notify and that no
# desktop takes for the program that opens a photo.
# Usage: check_desktop_entry.sh build/shotnote.desktop   (the entry with its translated keys)
set -uo pipefail

entry=$1
failures=0

if ! command -v desktop-file-validate >/dev/null; then
    echo "FAIL: desktop-file-validate is missing"
    exit 1
fi
output=$(desktop-file-validate "$entry" 2>&1)
if (($? != 0)) || [[ -n $output ]]; then
    echo "FAIL: desktop-file-validate:"
    echo "$output"
    failures=$((failures + 1))
fi

# Hidden from the application menus, given all the selected local files at once (so that no
# copies race), run without a terminal through the program that reports in a notification.
for line in "Type=Application" "Name=Copy shooting data" "Exec=shotnote-notify %F" \
    "TryExec=shotnote-notify" "NoDisplay=true" "Terminal=false"; do
    if ! grep -qFx "$line" "$entry"; then
        echo "FAIL: the entry lacks the line '$line'"
        failures=$((failures + 1))
    fi
done
# Never the program that opens a photo: a desktop's lookup of the default program for a type
# takes any entry that names the type, GLib's and KDE's from its MimeType key, xdg-mime's last
# resort from any line of the file. shotnote's own menu items are in the file managers' menus.
if grep -q "^MimeType" "$entry"; then
    echo "FAIL: the entry names types to open: $(grep "^MimeType" "$entry")"
    failures=$((failures + 1))
fi
if grep -q "image/" "$entry"; then
    echo "FAIL: the entry names an image type: $(grep "image/" "$entry")"
    failures=$((failures + 1))
fi

echo "desktop entry checks: $failures failed"
((failures == 0))

#!/usr/bin/env bash
# Validates the desktop entry with desktop-file-validate (package desktop-file-utils), which
# must print nothing, and checks the keys that make it an "Open With" entry for photos.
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
for type in image/jpeg image/tiff image/png image/webp image/jxl image/heif image/avif image/x-canon-cr2 \
    image/x-adobe-dng image/x-nikon-nef image/x-sony-arw; do
    if ! grep -q "^MimeType=\(.*;\)\?$type;" "$entry"; then
        echo "FAIL: the entry is not offered for $type"
        failures=$((failures + 1))
    fi
done

echo "desktop entry checks: $failures failed"
((failures == 0))

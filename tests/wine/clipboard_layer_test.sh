#!/usr/bin/env bash
# The clipboard layer alone: publishText with clipboard_win.cpp, without Exiv2
# (tests/wine/helpers/publish_text.cpp), read back by another process.
# Usage: clipboard_layer_test.sh default-line|longest-line|empty-line
set -euo pipefail
# shellcheck source=tests/wine/wine_session.sh
source "$(dirname "$0")/wine_session.sh"
require_windows_build "$helpers/publish_text.exe" "$helpers/seed_clipboard.exe" \
    "$helpers/read_clipboard.exe"
start_wine_desktop

# publish TEXT: publishes TEXT through the layer.
publish() {
    timeout 60 "$wine" "$helpers/publish_text.exe" "$1" </dev/null >"$work/publish.out" 2>&1 ||
        fail "publish_text: $(cat "$work/publish.out")"
}

case "${1:?the case}" in
default-line)
    seed "seed ✓ layer"
    publish "$line"
    expect_published layer "$line"
    ;;
longest-line)
    # Longer than a text field holds: the first 255 characters arrive, ended by the zero byte.
    seed "seed ✓ layer"
    publish "$(printf 'a%.0s' {1..300})"
    expect_published layer "$(printf 'a%.0s' {1..255})"
    ;;
empty-line)
    # After a text of its own: the clipboard is emptied and holds an empty text.
    publish "$line"
    publish ''
    expect_published layer ''
    ;;
*)
    fail "unknown case $1"
    ;;
esac

#!/usr/bin/env bash
# The order of shotnote.exe's clipboard calls, from Wine's relay trace of the program's own
# thread: CF_TEXT first, in its block of 257 bytes, then the Unicode text in a block of its own.
set -euo pipefail
# shellcheck source=tests/wine/wine_session.sh
source "$(dirname "$0")/wine_session.sh"
require_windows_build "$shotnote" "$helpers/seed_clipboard.exe"
make_photos
start_wine_desktop

WINEDEBUG=+relay timeout 60 "$wine" "$shotnote" "$canon" </dev/null >/dev/null 2>"$work/relay.txt"
calls="$(awk '
    /:Call (user32|KERNEL32)\.[A-Za-z]+\(/ {
        thread = substr($0, 1, index($0, ":") - 1)
        if (!owner && $0 ~ /OpenClipboard/) owner = thread
        if (thread != owner) next
        call = $0
        sub(/^[^:]*:Call (user32|KERNEL32)\./, "", call)
        sub(/\).*$/, ")", call)
        # Handles differ from run to run; flags, sizes and formats do not.
        if (call ~ /^(GlobalLock|GlobalUnlock|GlobalFree)\(/) sub(/\(.*\)/, "", call)
        if (call ~ /^SetClipboardData\(/) sub(/,.*\)/, ")", call)
        printf "%s ", call
    }' "$work/relay.txt")"
# The line's 51 characters and the terminating zero in UTF-16: 104 (0x68) bytes.
expected_calls="OpenClipboard(00000000) EmptyClipboard() GlobalAlloc(00002002,00000101) GlobalLock "
expected_calls+="GlobalUnlock SetClipboardData(00000001) GlobalAlloc(00002002,00000068) GlobalLock "
expected_calls+="GlobalUnlock SetClipboardData(0000000d) CloseClipboard() "
[[ "$calls" == "$expected_calls" ]] ||
    fail "traced \"$calls\", expected \"$expected_calls\""

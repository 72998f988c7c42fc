#!/usr/bin/env bash
# Makes the Wine prefix of the tests labelled windows: made once, and made anew when Wine's
# version changes. Every run sets what the tests need in it again.
# WINEPREFIX names the prefix (wine_session.sh).
set -euo pipefail
# shellcheck source=tests/wine/wine_session.sh
source "$(dirname "$0")/wine_session.sh"

stamp="$WINEPREFIX/wine-version"
version="$("$wine" --version)"
if [[ ! -f "$WINEPREFIX/system.reg" || "$(cat "$stamp" 2>/dev/null)" != "$version" ]]; then
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    "$wine" wineboot --init </dev/null >/dev/null 2>&1
    # The prefix is written by the time its first wineserver ends, which may be after wineboot.
    "$wineserver" -w
    [[ -f "$WINEPREFIX/system.reg" ]] || fail "wineboot made no prefix in $WINEPREFIX"
    echo "$version" >"$stamp"
fi
start_wine_server
# Wine's relay trace, when asked for, lists only the calls of the clipboard's sequence.
"$wine" reg add 'HKCU\Software\Wine\Debug' /v RelayInclude /t REG_SZ /f /d \
    'user32.OpenClipboard;user32.EmptyClipboard;user32.SetClipboardData;user32.CloseClipboard;kernel32.GlobalAlloc;kernel32.GlobalLock;kernel32.GlobalUnlock;kernel32.GlobalFree' \
    </dev/null >/dev/null 2>&1
echo "Wine prefix $WINEPREFIX ready ($version)"

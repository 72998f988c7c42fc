#!/usr/bin/env bash
# Makes the Wine prefixes of the tests labelled windows: one made by Wine, and the others copied
# from it, each made anew when Wine's version or this recipe changes.
# From the environment (the test's registration passes them):
#   SHOTNOTE_WINE_PREFIXES      the folder of the prefixes
#   SHOTNOTE_WINE_PREFIX_COUNT  how many prefixes ctest hands out (prefix_1, prefix_2...)
set -euo pipefail
prefixes="${SHOTNOTE_WINE_PREFIXES:?the folder of the Wine prefixes}"
count="${SHOTNOTE_WINE_PREFIX_COUNT:?how many Wine prefixes}"
export WINEPREFIX="$prefixes/made"
# shellcheck source=tests/wine/wine_session.sh
source "$(dirname "$0")/wine_session.sh"

# What a prefix was made by: Wine's version and this script.
recipe="$("$wine" --version) $(sha256sum <"${BASH_SOURCE[0]}" | cut -d' ' -f1)"
if [[ ! -f "$WINEPREFIX/system.reg" || "$(cat "$WINEPREFIX/recipe" 2>/dev/null)" != "$recipe" ]]; then
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    # No Mono and no Gecko: their installers would otherwise be offered while the prefix is made.
    WINEDLLOVERRIDES="mscoree,mshtml=" "$wine" wineboot --init </dev/null >/dev/null 2>&1
    # The prefix is written by the time its first wineserver ends, which may be after wineboot.
    "$wineserver" -w
    [[ -f "$WINEPREFIX/system.reg" ]] || fail "wineboot made no prefix in $WINEPREFIX"
    # Wine's relay trace, when asked for, lists only the calls of the clipboard's sequence.
    "$wine" reg add 'HKCU\Software\Wine\Debug' /v RelayInclude /t REG_SZ /f /d \
        'user32.OpenClipboard;user32.EmptyClipboard;user32.SetClipboardData;user32.CloseClipboard;kernel32.GlobalAlloc;kernel32.GlobalLock;kernel32.GlobalUnlock;kernel32.GlobalFree' \
        </dev/null >/dev/null 2>&1
    # The registry is saved when the server that reg.exe started ends, before it is copied.
    "$wineserver" -w
    echo "$recipe" >"$WINEPREFIX/recipe"
fi
for ((number = 1; number <= count; number++)); do
    copy="$prefixes/prefix_$number"
    if [[ "$(cat "$copy/recipe" 2>/dev/null)" != "$recipe" ]]; then
        rm -rf "$copy"
        cp -a "$WINEPREFIX" "$copy.part"
        mv "$copy.part" "$copy"
    fi
done
echo "Wine prefixes ready in $prefixes: made, and prefix_1 to prefix_$count ($recipe)"

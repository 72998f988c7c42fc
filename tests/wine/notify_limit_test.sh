#!/usr/bin/env bash
# The limits of shotnote-notify.exe that the program that ships waits out in full, which the
# tests' copy of it shortens (src/short_limits.h):
#   balloon    the icon stays in the notification area for 15 s, and then the program takes it
#              out: Wine's notification area never reports the balloon's end;
#   hung-area  the run ends within its limit (20 s) even where the notification area never
#              answers: Shell_NotifyIcon waits for it without a limit of its own. The line is on
#              the clipboard by then, and the run ends with the copy's status. hung_tray.exe's
#              window, made after that of Wine's desktop process, is the one that
#              Shell_NotifyIcon finds.
# Usage: notify_limit_test.sh balloon|hung-area
set -euo pipefail
# shellcheck source=tests/wine/wine_session.sh
source "$(dirname "$0")/wine_session.sh"
require_windows_build "$notify" "$helpers/hung_tray.exe" "$helpers/seed_clipboard.exe" \
    "$helpers/read_clipboard.exe"
make_photos
restart_wine_server_on_display

case "${1:?balloon or hung-area}" in
balloon)
    start_traced_desktop
    notify_run balloon "$notify" "$canon"
    ((status == 0)) || fail "status $status, printed \"$(cat "$work/balloon.out")\""
    [[ "$(item balloon CF_UNICODETEXT)" == "$line" ]] ||
        fail "the clipboard holds $(tr '\n' ' ' <"$work/balloon.clip")"
    # Taken out by the program (NIM_DELETE), not left to the run's limit, which ends it as it is.
    expect_balloon balloon "Copied: canon.jpg" 1 "$line"
    ((run_ms >= 15000)) || fail "the run took $run_ms ms: the icon left before its 15 s"
    ;;
hung-area)
    # Wine's desktop process first, started by the seed that keeps it.
    seed "desktop ready"

    "$wine" "$helpers/hung_tray.exe" </dev/null >"$work/tray.out" 2>&1 &
    background+=($!)
    for ((tries = 0; tries < 600; tries++)); do
        grep -q ready "$work/tray.out" && break
        sleep 0.1
    done
    grep -q ready "$work/tray.out" || fail "hung_tray.exe did not start: $(cat "$work/tray.out")"

    # The limit, and a margin for Wine to start and end the program on a loaded machine, in ms.
    limit=20000
    margin=10000
    seed "seed ✓ limit"
    started=$(date +%s%N)
    status=0
    timeout 120 "$wine" "$notify" "$canon" </dev/null >"$work/limit.out" 2>&1 || status=$?
    elapsed=$((($(date +%s%N) - started) / 1000000))

    ((status == 0)) || fail "status $status, printed \"$(cat "$work/limit.out")\""
    ((elapsed >= limit - 1000 && elapsed < limit + margin)) ||
        fail "the run took $elapsed ms, not its limit of $limit ms (and at most $margin ms more)"
    expect_published limit "$line"
    ;;
*)
    fail "unknown limit $1"
    ;;
esac

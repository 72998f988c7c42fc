#!/usr/bin/env bash
# shotnote-notify.exe ends within its limit (20 s) even where the notification area never
# answers: Shell_NotifyIcon waits for it without a limit of its own. The line is on the
# clipboard by then, and the run ends with the copy's status. hung_tray.exe's window, made after
# that of Wine's desktop process, is the one that Shell_NotifyIcon finds.
set -euo pipefail
# shellcheck source=tests/wine/wine_session.sh
source "$(dirname "$0")/wine_session.sh"
require_windows_build "$notify" "$helpers/hung_tray.exe" "$helpers/seed_clipboard.exe" \
    "$helpers/read_clipboard.exe"
make_photos
restart_wine_server_on_display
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

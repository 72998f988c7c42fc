#!/usr/bin/env bash
# shotnote.exe in a console that serves the program alone, as one started from Explorer does:
# Wine's console on a pseudo-terminal (script) wide enough not to wrap. After a failure the error
# line shows its path readably and the window waits for a key before it closes; a run that
# succeeds does not wait.
# Usage: console_pause_test.sh failure|success
set -euo pipefail
# shellcheck source=tests/wine/wine_session.sh
source "$(dirname "$0")/wine_session.sh"
require_windows_build "$shotnote" "$helpers/seed_clipboard.exe"
make_photos
start_wine_desktop

# console_start ARGUMENT: starts the run in the background; keys go to fd $keys.
console_start() {
    local fifo="$work/keys"
    mkfifo "$fifo"
    # shellcheck disable=SC2016 # expanded by the shell that script(1) starts
    WINE="$wine" SHOTNOTE="$shotnote" ARGUMENT="$1" timeout 60 script -qec \
        'stty cols 1000; exec "$WINE" "$SHOTNOTE" "$ARGUMENT"' /dev/null \
        <"$fifo" >"$work/console" 2>&1 &
    console=$!
    background+=("$console")
    exec {keys}>"$fifo"
}
# console_text: what the terminal shows, without its control sequences and line ends.
console_text() {
    sed -e 's/\x1b\[[0-9;?]*[A-Za-z]//g' "$work/console" | tr -d '\r\n'
}
# console_ends_within SECONDS: true when the console run has ended within them.
console_ends_within() {
    local tenths
    for ((tenths = 0; tenths < $1 * 10; tenths++)); do
        kill -0 "$console" 2>/dev/null || return 0
        sleep 0.1
    done
    return 1
}
# console_status: the status of the console run that has ended.
console_status() {
    status=0
    wait "$console" || status=$?
}

case "${1:?failure or success}" in
failure)
    folder="$work/Jośé日本"
    mkdir -p "$folder"
    missing="$(win_path "$folder/missing€.jpg")"
    prompt="Press any key to close this window."
    console_start "$missing"
    expected_text="Error '$missing: Failed to open the data source: No such file or directory (errno = 2)'$prompt"
    for ((tenths = 0; tenths < 300; tenths++)); do
        [[ "$(console_text)" == *"$prompt"* ]] && break
        sleep 0.1
    done
    if console_ends_within 2; then
        console_status
        fail "ended with status $status without waiting for a key, showing \"$(console_text)\""
    fi
    printf ' ' >&"$keys"
    console_ends_within 10 || fail "still waiting after a key, showing \"$(console_text)\""
    console_status
    ((status == 255)) || fail "status $status"
    [[ "$(console_text)" == "$expected_text" ]] ||
        fail "showed \"$(console_text)\", expected \"$expected_text\""
    ;;
success)
    # No key is pressed: the run must end by itself.
    console_start "$canon"
    console_ends_within 30 || fail "still running, showing \"$(console_text)\""
    console_status
    ((status == 0)) || fail "status $status"
    [[ -z "$(console_text)" ]] || fail "showed \"$(console_text)\""
    ;;
*)
    fail "unknown case $1"
    ;;
esac

#!/usr/bin/env bash
# The whole run of shotnote-notify, the copy and the notification together, ends within its
# limit (10 s) whatever the X server and the notification server do: here an X server stopped
# with SIGSTOP, which takes the connection and answers nothing, and a notification server that
# answers GetCapabilities and then never Notify. The copy fails at the X budget, the
# notification is given up at the run's deadline, and the clipboard is as it was once the X
# server goes on.
# Usage: notification_limit_test.sh shotnote-notify make_desktop_photos
# shellcheck source=tests/desktop/desktop_session.sh
source "$(dirname "$0")/desktop_session.sh"

# The run's limit, and a margin for starting and ending the programs on a loaded machine, in ms.
run_limit=10000
margin=3000

start_desktop
/usr/bin/python3 "$(dirname "$0")/silent_notification_server.py" >"$session_folder/server.out" &
session_pids+=($!)
wait_until "the silent notification server to own its name" grep -q ready "$session_folder/server.out"

seed_clipboard seeded
kill -STOP "$x_server_pid"
started=$(date +%s%N)
run_command timeout 60 "$shotnote_notify" "$photos/canon.jpg"
elapsed=$((($(date +%s%N) - started) / 1000000))
kill -CONT "$x_server_pid"

((elapsed < run_limit + margin)) ||
    fail "the run took $elapsed ms, more than $run_limit ms and a margin of $margin ms"
expect_equal "exit status" "$status" 255
expect_equal "standard output" "$output" \
    "Error 'Cannot open the clipboard: the X server $DISPLAY did not answer within 2 s'"
# gdbus gives up on the reply itself, or is ended at the run's deadline.
prefix="$shotnote_notify: no notification shown: gdbus"
[[ ($errors == "$prefix: Error: Timeout was reached" ||
    $errors == "$prefix did not finish within "*) && $errors != *$'\n'* ]] ||
    fail "standard error is not one line saying that gdbus ran out of time: $errors"
expect_equal "clipboard once the X server goes on" "$(clipboard)" seeded

finish

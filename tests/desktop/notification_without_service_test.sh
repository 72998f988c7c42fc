#!/usr/bin/env bash
# Without a notification server on the session bus, without a session bus at all, or without
# gdbus, the copy happens as before and the exit status and standard output are shotnote's; one
# line on standard error says that no notification was shown, and why.
# Usage: notification_without_service_test.sh shotnote-notify make_desktop_photos
# shellcheck source=tests/desktop/desktop_session.sh
source "$(dirname "$0")/desktop_session.sh"

start_desktop
no_exif_error="Error '$no_exif_message'"

# Runs one photo with the clipboard seeded, the bus address and PATH as given, and checks the
# run. REASON is a pattern for what the one line on standard error gives as the reason.
#   check_run WHERE ADDRESS PATH REASON PHOTO STATUS STDOUT CLIPBOARD
check_run() {
    local where=$1 address=$2 path=$3 reason=$4 photo=$5 expected_status=$6 \
        expected_output=$7 expected_clipboard=$8
    seed_clipboard seeded
    DBUS_SESSION_BUS_ADDRESS=$address PATH=$path run_notify "$photos/$photo"
    expect_equal "$where, $photo: exit status" "$status" "$expected_status"
    expect_equal "$where, $photo: standard output" "$output" "$expected_output"
    expect_equal "$where, $photo: clipboard" "$(clipboard)" "$expected_clipboard"
    # shellcheck disable=SC2053 # the reason is a pattern on purpose
    [[ $errors == "$shotnote_notify: no notification shown: "$reason && $errors != *$'\n'* ]] ||
        fail "$where, $photo: standard error is not one line giving the reason $reason: $errors"
}

bus=$DBUS_SESSION_BUS_ADDRESS
for photo in canon.jpg no-exif.jpg; do
    if [[ $photo == canon.jpg ]]; then
        outcome=(0 "" "$canon_line")
    else
        outcome=(255 "$no_exif_error" seeded)
    fi
    check_run "a bus without a notification server" "$bus" "$PATH" \
        "gdbus: *ServiceUnknown*" "$photo" "${outcome[@]}"
    check_run "no session bus" "unix:path=$session_folder/no-bus" "$PATH" \
        "gdbus: *Could not connect*" "$photo" "${outcome[@]}"
    # Without libglib2.0-bin, which the package only recommends.
    check_run "no gdbus" "$bus" "$session_folder/empty" \
        "cannot run gdbus: No such file or directory" "$photo" "${outcome[@]}"
done
expect_equal "Notify calls" "$(sent_notifications | wc -l)" 0

finish

#!/usr/bin/env bash
# shotnote-notify against the real dunst daemon (with markup read, as Debian sets it up) on a
# private session bus and X server: each photo's line on the clipboard, read back by xclip, or
# the clipboard untouched, and the notification that the bus carried and dunst displays.
# Usage: notification_copy_test.sh shotnote-notify make_desktop_photos
shotnote_notify=$1
make_photos=$2
# shellcheck source=tests/desktop/notification_session.sh
source "$(dirname "$0")/notification_session.sh"

start_x_server
start_session_bus
start_dunst full
make_session_photos

canon_line="Canon EOS 40D | ISO 100 | 1/160 s | 135.0 mm | F7.1"
markup_line="O'Brien <Pro> & \"Co\" \\ 1 | ISO 100 | 1/160 s | 135.0 mm | F7.1"
escaped_markup_line="O'Brien &lt;Pro&gt; &amp; \"Co\" \\ 1 | ISO 100 | 1/160 s | 135.0 mm | F7.1"
no_exif_message="$photos/no-exif.jpg: No Exif data found in the file"
latin1_message="$photos/caf"$'\xe9'".jpg: No Exif data found in the file"
# D-Bus carries UTF-8 only: the byte that is none shows as U+FFFD.
latin1_shown="$photos/caf"$'\xef\xbf\xbd'".jpg: No Exif data found in the file"

# Runs shotnote-notify on one photo with the clipboard seeded, and checks what it printed, its
# exit status, the clipboard afterwards and the one notification it sent.
#   check_photo PHOTO STATUS STDOUT CLIPBOARD ICON SUMMARY BODY-SENT BODY-SHOWN
check_photo() {
    local photo=$1 expected_status=$2 expected_output=$3 expected_clipboard=$4 icon=$5 \
        summary=$6 sent_body=$7 shown_body=$8 before
    before=$(sent_notifications | wc -l)
    seed_clipboard "seeded"
    run_notify "$photos/$photo"
    expect_equal "$photo: exit status" "$status" "$expected_status"
    expect_equal "$photo: standard output" "$output" "$expected_output"
    expect_equal "$photo: standard error" "$errors" ""
    expect_equal "$photo: clipboard" "$(clipboard)" "$expected_clipboard"

    wait_for_notifications $((before + 1))
    expect_equal "$photo: notifications sent" "$(sent_notifications | wc -l)" $((before + 1))
    expect_equal "$photo: notification on the bus (app, icon, summary, body)" \
        "$(sent_notifications | tail -n 1 | jq -c '[.[0], .[2], .[3], .[4]]')" \
        "$(json_array shotnote "$icon" "$summary" "$sent_body")"
    expect_markup_read "$photo"
    expect_equal "$photo: notification displayed by dunst (app, summary, text)" \
        "$(shown_notifications | head -n 1 | jq -c '.[1:]')" \
        "$(json_array shotnote "$summary" "$shown_body")"
}

check_photo canon.jpg 0 "" "$canon_line" edit-copy "Shooting data copied" \
    "$canon_line" "$canon_line"
check_photo markup.jpg 0 "" "$markup_line" edit-copy "Shooting data copied" \
    "$escaped_markup_line" "$markup_line"
check_photo no-iso.jpg 255 "Error 'Value not set'" seeded dialog-error "Nothing copied" \
    "Value not set" "Value not set"
check_photo no-exif.jpg 255 "Error '$no_exif_message'" seeded dialog-error "Nothing copied" \
    "$no_exif_message" "$no_exif_message"
check_photo $'caf\xe9.jpg' 255 "Error '$latin1_message'" seeded dialog-error "Nothing copied" \
    "$latin1_shown" "$latin1_shown"

finish

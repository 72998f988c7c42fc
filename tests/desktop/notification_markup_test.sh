#!/usr/bin/env bash
# The body reaches the screen as the line is, whether the server reads markup or not: escaped
# for a server that says it reads markup, sent as it is to one that does not (dunst offers the
# capability "body-markup" unless told "markup = no").
# Usage: notification_markup_test.sh shotnote-notify make_desktop_photos
# shellcheck source=tests/desktop/desktop_session.sh
source "$(dirname "$0")/desktop_session.sh"

start_desktop

# dunst's markup setting | the body that must go over the bus
cases=(
    "full|$escaped_markup_line"
    "strip|$escaped_markup_line"
    "no|$markup_line"
)
for case in "${cases[@]}"; do
    markup=${case%%|*}
    sent_body=${case#*|}
    start_dunst "$markup"
    check_notified "markup = $markup" 0 "" "$markup_line" edit-copy "Shooting data copied" \
        "$sent_body" "$markup_line" "$shotnote_notify" "$photos/markup.jpg"
    stop_dunst
done

finish

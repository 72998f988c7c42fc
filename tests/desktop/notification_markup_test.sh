#!/usr/bin/env bash
# The body reaches the screen as the line is, whether the server reads markup or not: escaped
# for a server that says it reads markup, sent as it is to one that does not (dunst offers the
# capability "body-markup" unless told "markup = no").
# Usage: notification_markup_test.sh shotnote-notify make_desktop_photos
shotnote_notify=$1
make_photos=$2
# shellcheck source=tests/desktop/notification_session.sh
source "$(dirname "$0")/notification_session.sh"

start_x_server
start_session_bus
make_session_photos
line="O'Brien <Pro> & \"Co\" \\ 1 | ISO 100 | 1/160 s | 135.0 mm | F7.1"
escaped_line="O'Brien &lt;Pro&gt; &amp; \"Co\" \\ 1 | ISO 100 | 1/160 s | 135.0 mm | F7.1"

# dunst's markup setting | the body that must go over the bus
cases=(
    "full|$escaped_line"
    "strip|$escaped_line"
    "no|$line"
)
for case in "${cases[@]}"; do
    markup=${case%%|*}
    sent_body=${case#*|}
    start_dunst "$markup"
    before=$(sent_notifications | wc -l)
    run_notify "$photos/markup.jpg"
    expect_equal "markup = $markup: exit status" "$status" 0
    wait_for_notifications $((before + 1))
    expect_equal "markup = $markup: body on the bus" \
        "$(sent_notifications | tail -n 1 | jq -r '.[4]')" "$sent_body"
    expect_markup_read "markup = $markup"
    expect_equal "markup = $markup: body displayed" \
        "$(shown_notifications | head -n 1 | jq -r '.[3]')" "$line"
    stop_dunst
done

finish

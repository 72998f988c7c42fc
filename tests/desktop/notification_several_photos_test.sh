#!/usr/bin/env bash
# Several photos in one run, as the desktop entry passes a selection: the first photo is copied
# (or its error shown), the others are not read, and one notification says so. The same
# selection gives the same result every time.
# Usage: notification_several_photos_test.sh shotnote-notify make_desktop_photos
shotnote_notify=$1
make_photos=$2
# shellcheck source=tests/desktop/notification_session.sh
source "$(dirname "$0")/notification_session.sh"

start_x_server
start_session_bus
start_dunst full
make_session_photos
canon_line="Canon EOS 40D | ISO 100 | 1/160 s | 135.0 mm | F7.1"
nikon_line="NIKON D850 | ISO 400 | 1/250 s | 50.0 mm | F2.8"
no_exif_message="$photos/no-exif.jpg: No Exif data found in the file"

# Runs one selection three times, since a race would show as a result that changes from run to
# run, and checks each run.
#   check_selection "PHOTO..." STATUS CLIPBOARD SUMMARY BODY
check_selection() {
    local selection=$1 expected_status=$2 expected_clipboard=$3 summary=$4 body=$5 names
    read -ra names <<<"$selection"
    local paths=("${names[@]/#/$photos/}") attempt before
    for attempt in 1 2 3; do
        seed_clipboard seeded
        before=$(sent_notifications | wc -l)
        run_notify "${paths[@]}"
        expect_equal "$selection (run $attempt): exit status" "$status" "$expected_status"
        expect_equal "$selection (run $attempt): clipboard" "$(clipboard)" "$expected_clipboard"
        wait_for_notifications $((before + 1))
        expect_equal "$selection (run $attempt): notifications sent" \
            "$(sent_notifications | wc -l)" $((before + 1))
        expect_equal "$selection (run $attempt): notification displayed (app, summary, text)" \
            "$(shown_notifications | head -n 1 | jq -c '.[1:]')" \
            "$(json_array shotnote "$summary" "$body")"
    done
}

check_selection "canon.jpg nikon.jpg no-exif.jpg" 0 "$canon_line" \
    "Shooting data copied (first of 3 photos)" "$canon_line"$'\n'"canon.jpg"
check_selection "nikon.jpg canon.jpg" 0 "$nikon_line" \
    "Shooting data copied (first of 2 photos)" "$nikon_line"$'\n'"nikon.jpg"
check_selection "no-exif.jpg canon.jpg nikon.jpg" 255 seeded \
    "Nothing copied (first of 3 photos)" "$no_exif_message"$'\n'"no-exif.jpg"

finish

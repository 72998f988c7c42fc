#!/usr/bin/env bash
# shotnote-notify against the real dunst daemon (with markup read, as Debian sets it up) on a
# private session bus and X server: the line of the first photo on the clipboard, read back by
# xclip, or the clipboard untouched, and the one notification that the bus carried and dunst
# displays. Several photos in one run, as the desktop entry passes a selection: the first photo
# is copied (or its error shown), the others are not read, and the notification says so.
# Usage: notification_copy_test.sh shotnote-notify make_desktop_photos
# shellcheck source=tests/desktop/desktop_session.sh
source "$(dirname "$0")/desktop_session.sh"

start_desktop
start_dunst full

latin1_message="$photos/caf"$'\xe9'".jpg: No Exif data found in the file"
# D-Bus carries UTF-8 only: the byte that is none shows as U+FFFD.
latin1_shown="$photos/caf"$'\xef\xbf\xbd'".jpg: No Exif data found in the file"

# Runs shotnote-notify on the photos of the folder, and checks the run and its notification. A
# selection of several photos runs three times, since a race would show as a result that
# changes from run to run.
#   check_copy "PHOTO..." STATUS STDOUT CLIPBOARD ICON SUMMARY BODY-SENT BODY-SHOWN
check_copy() {
    local selection=$1 names runs=1 run
    shift
    read -ra names <<<"$selection"
    ((${#names[@]} > 1)) && runs=3
    for ((run = 1; run <= runs; run++)); do
        check_notified "$selection (run $run)" "$@" "$shotnote_notify" "${names[@]/#/$photos/}"
    done
}

copied="Shooting data copied"
not_copied="Nothing copied"
check_copy canon.jpg 0 "" "$canon_line" edit-copy "$copied" "$canon_line" "$canon_line"
check_copy markup.jpg 0 "" "$markup_line" edit-copy "$copied" \
    "$escaped_markup_line" "$markup_line"
check_copy no-iso.jpg 255 "Error 'Value not set'" seeded dialog-error "$not_copied" \
    "Value not set" "Value not set"
check_copy no-exif.jpg 255 "Error '$no_exif_message'" seeded dialog-error "$not_copied" \
    "$no_exif_message" "$no_exif_message"
check_copy $'caf\xe9.jpg' 255 "Error '$latin1_message'" seeded dialog-error "$not_copied" \
    "$latin1_shown" "$latin1_shown"
check_copy "canon.jpg nikon.jpg no-exif.jpg" 0 "" "$canon_line" edit-copy \
    "$copied (first of 3 photos)" "$canon_line"$'\n'canon.jpg "$canon_line"$'\n'canon.jpg
check_copy "nikon.jpg canon.jpg" 0 "" "$nikon_line" edit-copy \
    "$copied (first of 2 photos)" "$nikon_line"$'\n'nikon.jpg "$nikon_line"$'\n'nikon.jpg
# A photo that sent the library's video reader into a loop that never ended, and a read that
# never returns: each ends with its error, the second at the read's budget of 10 s.
cp "$(dirname "$0")/../data/pgf-with-video-loop.pgf" "$photos/video-inside.pgf"
video_inside_message="$photos/video-inside.pgf: The file carries a video"
video_inside_message+=" where a photo's metadata should be"
check_copy video-inside.pgf 255 "Error '$video_inside_message'" seeded dialog-error "$not_copied" \
    "$video_inside_message" "$video_inside_message"
mkfifo "$photos/stalled.jpg"
stalled_message="$photos/stalled.jpg: Reading the file took longer than 10 s"
check_copy stalled.jpg 255 "Error '$stalled_message'" seeded dialog-error "$not_copied" \
    "$stalled_message" "$stalled_message"
check_copy "no-exif.jpg canon.jpg nikon.jpg" 255 "Error '$no_exif_message'" seeded dialog-error \
    "$not_copied (first of 3 photos)" "$no_exif_message"$'\n'no-exif.jpg \
    "$no_exif_message"$'\n'no-exif.jpg

finish

#!/usr/bin/env bash
# shotnote's options before the photos, as a desktop entry, a verb or a shortcut carries a
# user's pattern: the line on the clipboard and in the notification follows them. A command line
# that breaks the rule gets the usage text and status 1, with no notification and the clipboard
# left alone.
# Usage: notification_options_test.sh shotnote-notify make_desktop_photos
# shellcheck source=tests/desktop/desktop_session.sh
source "$(dirname "$0")/desktop_session.sh"

start_desktop
start_dunst full

# check_copy WHAT LINE SUMMARY BODY ARGUMENT...: the run copies LINE and notifies it.
check_copy() {
    local what=$1 line=$2 summary=$3 body=$4
    shift 4
    check_notified "$what" 0 "" "$line" edit-copy "$summary" "$body" "$body" \
        "$shotnote_notify" "$@"
}

check_copy "pattern and separator" "135.0 mm / F7.1" "Shooting data copied" \
    "135.0 mm / F7.1" -pat LF -sep / "$photos/canon.jpg"
check_copy "all four options, two photos" "[NIKON D850 ~ ISO 400]" \
    "Shooting data copied (first of 2 photos)" "[NIKON D850 ~ ISO 400]"$'\n'"nikon.jpg" \
    -pre "[" -post "]" -sep "~" -pat MI "$photos/nikon.jpg" "$photos/canon.jpg"

usage_text=$(
    cat <<USAGE
Usage: $shotnote_notify [optional parameters] photo...

Copies the shooting data of the first photo to the clipboard, as shotnote does,
and shows the line, or why nothing was copied, in a desktop notification.
The optional parameters are shotnote's and come before the photos.

Parameters:
-pre      Pre-tags
          Default: empty
-post     Post-tags
          Default: empty
-sep      Separator text
          Default: |
-pat      Pattern of exif data
          Can be any combination of the following:
          M : Camera model
          I : ISO
          E : Exposure time
          L : Focal length
          F : Focal number
          Default: MIELF
USAGE
)

# check_usage WHAT PROBLEM ARGUMENT...: status 1, the problem (when given) and the usage text.
check_usage() {
    local what=$1 problem=$2 expected_output
    shift 2
    expected_output=$usage_text
    if [[ -n $problem ]]; then
        expected_output="$shotnote_notify: $problem"$'\n\n'"$usage_text"
    fi
    seed_clipboard seeded
    run_notify "$@"
    expect_equal "$what: exit status" "$status" 1
    expect_equal "$what: standard output" "$output" "$expected_output"
    expect_equal "$what: clipboard" "$(clipboard)" seeded
}

notified_before=$(sent_notifications | wc -l)
check_usage "no argument" ""
check_usage "options without a photo" "no photo given" -pat MI
check_usage "missing value" "the option -pat needs a value" -pat
check_usage "unknown option" "unknown option -x" -x y "$photos/canon.jpg"
check_usage "option after the photos" \
    "the option -pat comes after a photo; options go before the photos" \
    "$photos/canon.jpg" -pat M
# A notification would be on the bus by now: shotnote-notify waits for the answer to it.
expect_equal "notifications after usage errors" "$(sent_notifications | wc -l)" "$notified_before"

finish

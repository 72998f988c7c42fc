#!/usr/bin/env bash
# shotnote-notify.exe, the windowless program of Explorer's verb: the copy, and the balloon that
# says what happened, in Wine's notification area on a private X server. The programs'
# clipboard then also serves that X server's clipboard, which nobody else uses.
# Usage: notify_balloon_test.sh copies|failure|usage
set -euo pipefail
# shellcheck source=tests/wine/wine_session.sh
source "$(dirname "$0")/wine_session.sh"
require_windows_build "$notify" "$helpers/seed_clipboard.exe" "$helpers/read_clipboard.exe"
make_photos
restart_wine_server_on_display
start_traced_desktop
folder="$work/写真 フォト"
mkdir -p "$folder"

case "${1:?the case}" in
copies)
    # The line, from a folder with blanks and CJK letters, with options as a verb may carry
    # them, and the first of two photos.
    cp "$photos/canon.jpg" "$folder/ph€to 1.jpg"
    notify_run copies "$notify" -pat LF -sep / "$(win_path "$folder/ph€to 1.jpg")" "$canon"
    if ((status != 0)) || [[ -s "$work/copies.out" ]]; then
        fail "status $status, output \"$(cat "$work/copies.out")\""
    fi
    [[ "$(item copies CF_TEXT)" == "135.0 mm / F7.1" &&
        "$(item copies CF_UNICODETEXT)" == "135.0 mm / F7.1" ]] ||
        fail "the clipboard holds $(tr '\n' ' ' <"$work/copies.clip")"
    expect_balloon copies "Shooting data copied (first of 2 photos)" 1 \
        '135.0 mm / F7.1\nph€to 1.jpg'
    ;;
failure)
    # A photo without Exif: the error in the balloon, the seeded clipboard as it was.
    cp "$photos/without-exif.jpg" "$folder/no exif.jpg"
    no_exif="$(win_path "$folder/no exif.jpg")"
    notify_run failure "$notify" "$no_exif"
    ((status == 255)) || fail "status $status"
    printf "Error '%s'\r\n" "$no_exif: No Exif data found in the file" |
        cmp -s - "$work/failure.out" || fail "printed \"$(cat "$work/failure.out")\""
    [[ "$(item failure formats)" == "CF_UNICODETEXT"* &&
        "$(item failure CF_UNICODETEXT)" == "seed ✓ failure" ]] ||
        fail "the clipboard changed: $(tr '\n' ' ' <"$work/failure.clip")"
    expect_balloon failure "Nothing copied" 3 "$no_exif: No Exif data found in the file"
    ;;
video-inside)
    # A photo that sent the library's video reader into a loop that never ended: refused at
    # once, in the balloon, the clipboard as it was.
    cp "$source_dir/tests/data/pgf-with-video-loop.pgf" "$folder/video inside.pgf"
    video_inside="$(win_path "$folder/video inside.pgf")"
    message="$video_inside: The file carries a video where a photo's metadata should be"
    notify_run video-inside "$notify" "$video_inside"
    ((status == 255)) || fail "status $status"
    printf "Error '%s'\r\n" "$message" | cmp -s - "$work/video-inside.out" ||
        fail "printed \"$(cat "$work/video-inside.out")\""
    [[ "$(item video-inside CF_UNICODETEXT)" == "seed ✓ video-inside" ]] ||
        fail "the clipboard changed: $(tr '\n' ' ' <"$work/video-inside.clip")"
    expect_balloon video-inside "Nothing copied" 3 "$message"
    ;;
usage)
    # A usage error: status 1, no balloon, the clipboard as it was.
    notify_run usage "$notify" -pat
    if ((status != 1)) || ! grep -q "the option -pat needs a value" "$work/usage.out"; then
        fail "status $status, printed \"$(cat "$work/usage.out")\""
    fi
    ! grep -q "Shell_NotifyIconW" "$work/usage.tray" || fail "a notification was shown"
    [[ "$(item usage CF_UNICODETEXT)" == "seed ✓ usage" ]] ||
        fail "the clipboard changed: $(tr '\n' ' ' <"$work/usage.clip")"
    ;;
*)
    fail "unknown case $1"
    ;;
esac

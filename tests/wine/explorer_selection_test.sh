#!/usr/bin/env bash
# Two selections copied one right after the other through Explorer's verb, each photo in a
# process of its own as Explorer starts them: the earlier selection holds a photo whose read
# stalls (a named pipe that is never written to), so its run publishes seconds after the later
# selection has gathered. The later selection still publishes last: the clipboard ends with its
# line, and its balloon comes after the earlier one's.
set -euo pipefail
# shellcheck source=tests/wine/wine_session.sh
source "$(dirname "$0")/wine_session.sh"
require_windows_build "$notify" "$helpers/stalled_pipe.exe" "$helpers/seed_clipboard.exe" \
    "$helpers/read_clipboard.exe"
make_photos
nikon="$(win_path "$photos/nikon.jpg")"
nikon_line='NIKON D850 | ISO 400 | 1/250 s | 50.0 mm | F8'
restart_wine_server_on_display
start_traced_desktop

pipe_name="shotnote-stalled-$$"
mkfifo "$work/pipe.in"
"$wine" "$helpers/stalled_pipe.exe" "$pipe_name" <"$work/pipe.in" >"$work/pipe.out" 2>&1 &
background+=($!)
# The pipe's program runs until its input ends, with the test.
sleep infinity >"$work/pipe.in" &
background+=($!)
for ((tenths = 0; tenths < 600; tenths++)); do
    grep -q listening "$work/pipe.out" && break
    sleep 0.1
done
grep -q listening "$work/pipe.out" || fail "stalled_pipe.exe made no pipe: $(cat "$work/pipe.out")"

seed "seed ✓ selections"
start=$(stat -c %s "$tray")
# verb_process NAME PHOTO: one process of the verb's command line, in the background.
verb_process() {
    WINEDEBUG="$balloon_trace" timeout 120 "$wine" "$notify" --explorer-selection "$2" \
        </dev/null >"$work/$1.out" 2>>"$tray" &
}
verb_process earlier-photo "$canon"
earlier_photo=$!
verb_process earlier-pipe "\\\\.\\pipe\\$pipe_name"
earlier_pipe=$!
# One of the two hands its photo over and ends at once; the other collects. The gathering
# closes 1 s after the last photo joined: the later selection starts well after that.
handed_over=""
wait -n -p handed_over "$earlier_photo" "$earlier_pipe" ||
    fail "the process that handed its photo over failed"
collector=$earlier_photo
[[ "$handed_over" != "$earlier_photo" ]] || collector=$earlier_pipe
sleep 3
verb_process later "$nikon"
later=$!
later_status=0
wait "$later" || later_status=$?
earlier_status=0
wait "$collector" || earlier_status=$?
tail -c +$((start + 1)) "$tray" |
    perl -CIO -pe 's/\\([0-9a-f]{4})|\\\\|\\"/defined $1 ? chr(hex $1) : substr($&, 1)/ge' \
        >"$work/selections.tray"

((later_status == 0)) || fail "the later selection's status $later_status"
# The earlier selection copied one of its two photos: a partial copy.
((earlier_status == 255)) || fail "the earlier selection's status $earlier_status"
read_back selections
[[ "$(item selections CF_UNICODETEXT)" == "$nikon_line" ]] ||
    fail "the clipboard holds $(tr '\n' ' ' <"$work/selections.clip")"
titles="$(grep -ao 'title = L"[^"]*"' "$work/selections.tray" | tr '\n' ';')"
[[ "$titles" == 'title = L"Copied: 1 of 2 photos";title = L"Copied: nikon.jpg";' ]] ||
    fail "the balloons' titles, in their order: $titles"

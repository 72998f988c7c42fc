#!/usr/bin/env bash
# Each notification of shotnote-notify replaces the previous one on the real dunst daemon, by the
# id kept in the runtime folder; a damaged or outdated id file, or no runtime folder, only means
# that nothing is replaced.
# Usage: notification_replace_test.sh shotnote-notify make_desktop_photos
# shellcheck source=tests/desktop/desktop_session.sh
source "$(dirname "$0")/desktop_session.sh"

start_desktop
start_dunst full
id_file=$XDG_RUNTIME_DIR/shotnote-notification-id

# The replaces id of the last Notify call, and the id that dunst answered it with.
last_call_ids() {
    sent_notifications | tail -n 1 | jq -r '"\(.[1]) \(.[5])"'
}

# Three runs in a row, the last one failing: one notification on display, the last one.
for photo in canon.jpg nikon.jpg no-exif.jpg; do
    run_notify "$photos/$photo"
done
wait_for_notifications 3
sent_ids=$(sent_notifications | jq -r '"\(.[1]) \(.[5])"' | paste -sd,)
first_id=${sent_ids#0 }
first_id=${first_id%%,*}
expect_equal "replaces and answered ids of three runs" "$sent_ids" \
    "0 $first_id,$first_id $first_id,$first_id $first_id"
expect_equal "id file after three runs" "$(cat "$id_file")" "$first_id"
expect_equal "notifications on display after three runs" "$(displayed_count)" 1
expect_equal "the notification on display" "$(shown_notifications | jq -c '.[0:3]')" \
    "$(jq -cn --argjson id "$first_id" '[$id, "shotnote", "Nothing copied"]')"

# An outdated id: its notification was closed (above), so the next run replaces nothing that is
# still there, and gets an id of its own.
run_notify "$photos/nikon.jpg"
wait_for_notifications 4
expect_equal "exit status with an outdated id" "$status" 0
expect_equal "replaces id with an outdated id" "$(last_call_ids | cut -d' ' -f1)" "$first_id"
expect_equal "id file after an outdated id" "$(cat "$id_file")" "$(last_call_ids | cut -d' ' -f2)"
expect_equal "notification on display after an outdated id" \
    "$(shown_notifications | head -n 1 | jq -c '.[1:]')" \
    "$(json_array shotnote "Shooting data copied" "$nikon_line")"

# A damaged id file is no id: nothing is replaced, and the new id is stored.
for damaged in "garbage" "-3" "99999999999" ""; do
    printf '%s\n' "$damaged" >"$id_file"
    before=$(sent_notifications | wc -l)
    run_notify "$photos/canon.jpg"
    wait_for_notifications $((before + 1))
    expect_equal "exit status with the id file '$damaged'" "$status" 0
    read -r replaced answered < <(last_call_ids)
    expect_equal "replaces id with the id file '$damaged'" "$replaced" 0
    expect_equal "id file after '$damaged'" "$(cat "$id_file")" "$answered"
done
shown_notifications >/dev/null

# Without a runtime folder no id is kept: two runs leave two notifications.
(
    unset XDG_RUNTIME_DIR
    "$shotnote_notify" "$photos/canon.jpg" && "$shotnote_notify" "$photos/nikon.jpg"
) || fail "runs without XDG_RUNTIME_DIR failed"
wait_for_notifications $((before + 3))
expect_equal "replaces ids without a runtime folder" \
    "$(sent_notifications | tail -n 2 | jq -r '.[1]' | paste -sd,)" "0,0"
expect_equal "notifications on display without a runtime folder" "$(displayed_count)" 2

finish

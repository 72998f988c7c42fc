# shellcheck shell=bash disable=SC2034 # the tests that source it read its variables
# The set-up that the desktop entry's test sources: a private desktop of its own, ended on exit.
# It reads the test's arguments, which begin with shotnote-notify and make_photos.
#   start_desktop         a private Xvfb (exports DISPLAY, its process x_server_pid); a
#                         private session bus that starts no
#                         service on demand, with a monitor that records every message on it
#                         (exports DBUS_SESSION_BUS_ADDRESS); the photos, in $photos
#   start_dunst           the dunst notification daemon on both, reading markup as Debian sets
#                         it up
# The photos' lines and messages: canon_line, nikon_line, no_exif_message, and no_exif_notice,
# the notification's text of the photo without Exif data.
# Runs:
#   run_command COMMAND...  runs a command (eval "LINE" for a command line); sets status, output
#                           and errors
#   check_notified WHAT STATUS STDOUT CLIPBOARD ICON SUMMARY BODY COMMAND...
#                           runs a command that sends one notification, and checks it all
# Readers:
#   sent_notifications    each Notify call on the bus so far, one JSON array a line:
#                         [app name, replaces id, icon, summary, body, id answered]
#   wait_for_notifications N  waits until N Notify calls have been answered
#   shown_notifications   closes dunst's notifications and prints its history, newest first,
#                         one JSON array a line: [id, app name, summary, body as dunst keeps it]
#   displayed_count       the number of notifications dunst has on display
#   expect_markup_read WHAT  fails the test where dunst could not read a body's markup
#   clipboard, seed_clipboard TEXT, json_array ARG...
# Checks: fail MESSAGE, expect_equal WHAT ACTUAL EXPECTED, finish (the exit status).
# Every program it needs is checked first; a missing one fails the test.
set -uo pipefail

shotnote_notify=${1:?the test takes shotnote-notify and make_photos}
make_photos=${2:?the test takes shotnote-notify and make_photos}

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
expect_equal() {
    if [[ $2 != "$3" ]]; then
        fail "$1:"$'\n'"  got      $2"$'\n'"  expected $3"
    fi
}
finish() {
    echo "$(basename "$0"): $failures failed"
    ((failures == 0))
}

for program in Xvfb xclip dbus-daemon busctl dunst dunstctl dbus-send jq; do
    if ! command -v "$program" >/dev/null; then
        echo "FAIL: $program is missing (scripts/install-deps.sh test installs it)"
        exit 1
    fi
done

session_folder=$(mktemp -d)
session_pids=()
dunst_pid=
end_session() {
    local pid
    for pid in $dunst_pid "${session_pids[@]}"; do
        kill "$pid" 2>/dev/null
    done
    wait 2>/dev/null
    rm -rf "$session_folder"
}
trap end_session EXIT

# Each test keeps shotnote-notify's notification id in a runtime folder of its own.
export XDG_RUNTIME_DIR=$session_folder/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
# and a settings folder without a notify.conf, whatever the user running the tests keeps.
export XDG_CONFIG_HOME=$session_folder/config

# The photos of make_photos's set "tests" (tests/support/photos/photo_sets.cpp).
photos=$session_folder/photos
canon_line="Canon EOS 40D | ISO 100 | 1/160 s | 135.0 mm | F7.1"
nikon_line="NIKON D850 | ISO 400 | 1/250 s | 50.0 mm | F8"
no_exif_message="$photos/without-exif.jpg: No Exif data found in the file"
no_exif_notice="Exported and web copies often lose it: choose the camera's original file."\
$'\n'"$no_exif_message"

start_desktop() {
    start_x_server
    start_session_bus
    mkdir "$photos" && "$make_photos" tests "$photos" || exit 1
}

start_x_server() {
    local display_number
    # -noreset: a server resets whenever its last client leaves, and a client that connects
    # meanwhile is refused; the tests' short clients follow each other closely.
    exec {x_server_output}< <(exec Xvfb -displayfd 1 -nolisten tcp -noreset 2>/dev/null)
    x_server_pid=$!
    session_pids+=("$x_server_pid")
    read -r -t 10 display_number <&"$x_server_output" || {
        echo "FAIL: Xvfb did not start"
        exit 1
    }
    export DISPLAY=:$display_number
}

# A bus that starts no services on demand: a name nobody owns stays unowned, instead of
# starting whatever notification daemon the machine has installed.
private_bus_config="$(cd "$(dirname "${BASH_SOURCE[0]}")/../support/notifications" && pwd)/private-bus.conf"
start_session_bus() {
    local address
    exec {bus_output}< <(exec dbus-daemon --nofork \
        --config-file="$private_bus_config" \
        --address="unix:dir=$session_folder" --print-address=1 2>"$session_folder/bus.log")
    session_pids+=($!)
    read -r -t 10 address <&"$bus_output" || {
        echo "FAIL: dbus-daemon did not start"
        exit 1
    }
    export DBUS_SESSION_BUS_ADDRESS=$address

    busctl --address="$address" monitor --json=short >"$session_folder/monitor.json" \
        2>"$session_folder/monitor.err" &
    session_pids+=($!)
    wait_until "the bus monitor to attach" grep -q Monitoring "$session_folder/monitor.err"
}

start_dunst() {
    # "%b": the displayed text is the body alone, as dunst renders it.
    printf '[global]\n    markup = full\n    format = "%%b"\n' >"$session_folder/dunstrc"
    dunst -conf "$session_folder/dunstrc" >"$session_folder/dunst.log" 2>&1 &
    dunst_pid=$!
    wait_until "dunst to own org.freedesktop.Notifications" service_is_owned
}

service_is_owned() {
    [[ $(busctl --address="$DBUS_SESSION_BUS_ADDRESS" call org.freedesktop.DBus \
        /org/freedesktop/DBus org.freedesktop.DBus NameHasOwner s \
        org.freedesktop.Notifications 2>/dev/null) == "b true" ]]
}

# Retries a command for up to five seconds.
wait_until() {
    local what=$1
    shift
    for _ in $(seq 50); do
        "$@" && return 0
        sleep 0.1
    done
    echo "FAIL: timed out waiting for $what"
    exit 1
}

# Its output is complete once every process that holds it has ended: shotnote-notify's
# notification is shown by a process of its own, which writes on standard error should the
# server not answer. That process, and no clipboard holder, keeps descriptor 9, the pipe that
# cat drains to its end.
run_command() {
    { "$@" 9>&1 >"$session_folder/stdout" 2>"$session_folder/stderr"; echo $? >"$session_folder/status"; } | cat
    status=$(<"$session_folder/status")
    output=$(<"$session_folder/stdout")
    errors=$(<"$session_folder/stderr")
}

# Runs the command with the clipboard seeded, and checks its exit status, its standard output,
# that it wrote nothing to standard error, and the clipboard afterwards; then that it sent one
# notification, with the app name, icon, summary and body that the bus carried, that dunst could
# read the body's markup, and what dunst keeps. The bodies here hold no character of markup, so
# on the bus and in dunst's history, as markup, each is its text itself; the escaping of one
# that does is tested in tests/e2e/notify_freedesktop_test.cpp.
check_notified() {
    local what=$1 expected_status=$2 expected_output=$3 expected_clipboard=$4 icon=$5 \
        summary=$6 body=$7 before sent
    shift 7
    before=$(sent_notifications | wc -l)
    seed_clipboard seeded
    run_command "$@"
    expect_equal "$what: exit status" "$status" "$expected_status"
    expect_equal "$what: standard output" "$output" "$expected_output"
    expect_equal "$what: standard error" "$errors" ""
    expect_equal "$what: clipboard" "$(clipboard)" "$expected_clipboard"

    wait_for_notifications $((before + 1))
    sent=$(sent_notifications)
    expect_equal "$what: notifications sent" "$(wc -l <<<"$sent")" $((before + 1))
    expect_equal "$what: notification on the bus (app, icon, summary, body)" \
        "$(tail -n 1 <<<"$sent" | jq -c '[.[0], .[2], .[3], .[4]]')" \
        "$(json_array shotnote "$icon" "$summary" "$body")"
    expect_markup_read "$what"
    expect_equal "$what: notification kept by dunst (app, summary, body)" \
        "$(shown_notifications | head -n 1 | jq -c '.[1:]')" \
        "$(json_array shotnote "$summary" "$body")"
}

sent_notifications() {
    jq -sc '[.[] | select(.type == "method_return")] as $answers
        | .[] | select(.type == "method_call" and .member == "Notify"
                       and .interface == "org.freedesktop.Notifications") | . as $call
        | $call.payload.data[0:5]
          + [$answers[] | select(.reply_cookie == $call.cookie
                                 and .destination == $call.sender) | .payload.data[0]]' \
        "$session_folder/monitor.json"
}

# The number of Notify calls answered so far; the monitor may write the last one a moment after
# shotnote-notify has had its answer.
wait_for_notifications() {
    wait_until "$1 notifications on the bus" notifications_number_at_least "$1"
}
notifications_number_at_least() {
    (($(sent_notifications | jq -s '[.[] | select(length == 6)] | length') >= $1))
}

# dunst keeps each message as the Pango markup that it renders.
shown_notifications() {
    dunstctl close-all
    dunstctl history | jq -c '.data[0][] | [.id.data, .appname.data, .summary.data, .message.data]'
}

# Where a message is no valid markup, dunst says so in its log as it draws it, and shows it as it
# is. dunst draws in the same turn of its main loop that puts a notification on display.
expect_markup_read() {
    local warnings
    wait_until "dunst to display a notification" displayed_at_least 1
    warnings=$(grep -a "Unable to parse markup" "$session_folder/dunst.log")
    expect_equal "$1: dunst's complaints about markup" "$warnings" ""
    : >"$session_folder/dunst.log"
}

displayed_count() {
    dunstctl count displayed
}
displayed_at_least() {
    (($(displayed_count) >= $1))
}

clipboard() {
    xclip -o -selection clipboard 2>&1
}
seed_clipboard() {
    printf '%s' "$1" | xclip -selection clipboard 2>/dev/null
}

# The JSON array of the arguments, for comparing with the readers' lines.
json_array() {
    jq -cn '$ARGS.positional' --args "$@"
}

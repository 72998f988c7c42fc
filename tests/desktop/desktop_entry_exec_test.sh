#!/usr/bin/env bash
# The desktop entry as a file manager uses it, on a tree installed with `cmake --install
# --prefix`: its Exec value, expanded for the selected photos by the Desktop Entry rules, run
# with the prefix's bin folder in PATH, under a private session bus with the real dunst daemon
# and a private X server.
# Usage: desktop_entry_exec_test.sh shotnote-notify make_photos build-folder
#   (the build folder is the one installed; shotnote-notify is the installed one from then on)
build=$3
# shellcheck source=tests/desktop/desktop_session.sh
source "$(dirname "$0")/desktop_session.sh"
# shellcheck source=tests/desktop/desktop_exec.sh
source "$(dirname "$0")/desktop_exec.sh"

# --- the expansion itself, on entries written for the purpose ----------------------------------
# Writes an entry with the Exec value as it stands in the file, expands it for the files, and
# compares the commands, each quoted as by printf %q and followed by "; ".
#   check_expansion EXEC-VALUE EXPECTED FILE...
check_expansion() {
    local exec_value=$1 expected=$2 entry=$session_folder/test.desktop
    shift 2
    printf '[Desktop Entry]\nType=Application\nName=Test entry\nExec=%s\n' "$exec_value" >"$entry"
    desktop_exec_commands "$entry" "$@" || fail "Exec=$exec_value breaks the rules"
    expect_equal "expansion of Exec=$exec_value for $# files" \
        "$(printf '%s; ' "${exec_commands[@]}")" "${expected//ENTRY/$entry}"
}

check_expansion 'prog %f' 'prog a.jpg ; prog b\ c.jpg ; ' a.jpg "b c.jpg"
check_expansion 'prog %F' 'prog a.jpg b\ c.jpg ; ' a.jpg "b c.jpg"
check_expansion 'prog %u' 'prog a.jpg ; ' a.jpg
check_expansion 'prog %f' 'prog ; '
check_expansion 'prog --name=%c %k' 'prog --name=Test\ entry ENTRY ; ' a.jpg
# Quoted words keep their blanks; a backslash in them is written four times, a quote \\".
check_expansion '"/opt/my prog" "a \\\\ b" "\\"q\\"" 100%% %F' \
    '/opt/my\ prog a\ \\\ b \"q\" 100% a.jpg ; ' a.jpg
# The escape \s of string values is a blank too; deprecated field codes are dropped.
check_expansion 'prog\sx %d %f' 'prog x a.jpg ; ' a.jpg

# --- the installed entry ---------------------------------------------------------------------
prefix=$session_folder/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install --prefix failed"
installed_entry=$prefix/share/applications/shotnote.desktop
validation=$(desktop-file-validate "$installed_entry" 2>&1) ||
    fail "desktop-file-validate: $validation"
export PATH=$prefix/bin:$PATH
shotnote_notify=$prefix/bin/shotnote-notify
try_exec=$(desktop_entry_value "$installed_entry" TryExec)
expect_equal "TryExec found in PATH" "$(command -v "$try_exec")" "$shotnote_notify"

start_desktop
start_dunst

# Runs the installed entry on the selected photos, as a file manager does, and checks the run
# and its one notification.
#   open_with "PHOTO..." STATUS STDOUT CLIPBOARD ICON SUMMARY BODY
open_with() {
    local selection=$1 expected_status=$2 expected_output=$3 expected_clipboard=$4 icon=$5 \
        summary=$6 body=$7 names
    read -ra names <<<"$selection"
    desktop_exec_commands "$installed_entry" "${names[@]/#/$photos/}" ||
        fail "the installed Exec value breaks the rules"
    expect_equal "$selection: commands run" "${#exec_commands[@]}" 1
    check_notified "Open With $selection" "$expected_status" "$expected_output" \
        "$expected_clipboard" "$icon" "$summary" "$body" eval "${exec_commands[0]}"
}

open_with canon.jpg 0 "" "$canon_line" shotnote "Copied: canon.jpg" "$canon_line"
open_with without-exif.jpg 255 "Error '$no_exif_message'" seeded dialog-error \
    "No Exif data: without-exif.jpg" "$no_exif_notice"
open_with "nikon.jpg canon.jpg" 0 "" "$nikon_line"$'\n'"$canon_line" shotnote \
    "Copied: 2 photos" "$nikon_line"$'\n'"$canon_line"

finish

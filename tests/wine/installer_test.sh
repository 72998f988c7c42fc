#!/usr/bin/env bash
# The installer, in a clean Wine prefix of its own (WINEPREFIX), copied from the one that Wine
# made for the tests: installed silently over a user PATH of its own, the registry and files
# read back, the verb run as Explorer runs it, installed over itself, and uninstalled; and a
# user whose interface language is German sees the setup program and the names of what it
# registered in German. Each stage is a test of its own; the install makes the prefix, the
# uninstall ends the sequence.
# Usage: installer_test.sh install|verb|apps-entry|send-to|settings-entry|path-entry|verb-runs|
#                          verb-selection|send-to-runs|in-german|over-installed|uninstall
set -euo pipefail
# shellcheck source=tests/wine/wine_session.sh
source "$(dirname "$0")/wine_session.sh"
require_windows_build "$setup" "$helpers/seed_clipboard.exe" "$helpers/read_clipboard.exe" \
    "$helpers/read_user_path.exe" "$helpers/invoke_verb.exe" "$helpers/send_to_shortcut.exe" \
    "$helpers/shell_name.exe" "$helpers/setup_pages.exe"

wine_user="$(id -un)"
user_folder="$WINEPREFIX/drive_c/users/$wine_user"
installed="$user_folder/AppData/Local/Programs/shotnote"
installed_windows="C:\\users\\$wine_user\\AppData\\Local\\Programs\\shotnote"
send_to_folder="$user_folder/AppData/Roaming/Microsoft/Windows/SendTo"
send_to="$send_to_folder/Copy shooting data.lnk"
programs_folder="$user_folder/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"
settings_entry="$programs_folder/shotnote settings.lnk"
settings_file="$user_folder/AppData/Roaming/shotnote/notify.conf"
verb_key='HKCU\Software\Classes\SystemFileAssociations\.jpg\shell\shotnote.copy'
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\shotnote'
photo_types="jpg jpeg tif tiff png webp jp2 heif heic avif psd cr2 cr3 dng nef arw orf rw2 raf jxl"
# The user's PATH as read_user_path.exe read it before the install and after it, kept in the
# prefix for the later stages.
path_before="$WINEPREFIX/path-before.txt"
path_installed="$WINEPREFIX/path-installed.txt"

# reg_value KEY NAME: the data of one registry value as reg.exe lists it ("" for the default).
reg_value() {
    local name=(/v "$2")
    [[ -z "$2" ]] && name=(/ve)
    # A value that is not there reads as empty; reg.exe's failure then is no failure here.
    { timeout 60 "$wine" reg query "$1" "${name[@]}" </dev/null 2>/dev/null || true; } |
        tr -d '\r' | sed -n 's/^    [^ ]*\( [^ ]*\)*    REG_[A-Z_]*    //p' | head -n 1
}
key_exists() {
    timeout 60 "$wine" reg query "$1" </dev/null >/dev/null 2>&1
}
# user_path FILE: the user's PATH, its type and its text, as read_user_path.exe reports them.
user_path() {
    timeout 60 "$wine" "$helpers/read_user_path.exe" </dev/null >"$1"
}
install_silently() {
    status=0
    timeout 120 "$wine" "$(win_path "$setup")" /S </dev/null >/dev/null 2>&1 || status=$?
}

# shown_name LOCALE verb KEY | shown_name LOCALE file FOLDER FILE: the name that Explorer shows
# for the entry to a user whose interface language is that of LOCALE, as shell_name.exe resolves
# it, after a line with the value registered.
shown_name() {
    local locale="$1"
    shift
    LC_ALL="$locale" timeout 60 "$wine" "$helpers/shell_name.exe" "$@" </dev/null 2>&1 | tr -d '\r'
}
# expect_shown_names LOCALE VERB SETTINGS: the verb and the Send to entry show VERB, the
# Start-menu entry SETTINGS, to a user of LOCALE's language; each registered as its string.
expect_shown_names() {
    local locale="$1" verb_name="$2" settings_name="$3" said
    said="$(shown_name "$locale" verb "${verb_key#HKCU\\}")"
    [[ "$said" == "registered: @$installed_windows\\shotnote-notify.exe,-101"$'\n'"shown: $verb_name" ]] ||
        fail "the verb in $locale: $said"
    said="$(shown_name "$locale" file "$(win_path "$send_to_folder")" "Copy shooting data.lnk")"
    [[ "$said" == *"-101"$'\n'"shown: $verb_name" ]] || fail "the Send to entry in $locale: $said"
    said="$(shown_name "$locale" file "$(win_path "$programs_folder")" "shotnote settings.lnk")"
    [[ "$said" == *"-102"$'\n'"shown: $settings_name" ]] ||
        fail "the Start-menu entry in $locale: $said"
}

# nsis_text FILE NAME: a text of NSIS's own German translation of its pages, as Debian's nsis
# ships it: the line after "# ^NAME" in German.nlf, or the value of NAME in German.nsh.
nsis_languages="/usr/share/nsis/Contrib/Language files"
nsis_text() {
    case "$1" in
    nlf) sed -n "/^# ^$2\$/{n;p;q}" "$nsis_languages/German.nlf" | tr -d '\r\357\273\277' ;;
    nsh) sed -n "s/^ *\${LangFileString} $2 \"\(.*\)\"\r*$/\1/p" "$nsis_languages/German.nsh" ;;
    esac
}

# expect_three_lines RUN: the clipboard, read back into $work/RUN.clip, holds the lines of
# c.jpg, a.jpg and b.jpg (Canon, Nikon, Canon) in that order, CR LF between them, and one
# balloon said so.
expect_three_lines() {
    local run="$1" nikon_line='NIKON D850 | ISO 400 | 1/250 s | 50.0 mm | F8' copied balloons
    copied="$(sed -n '/^CF_UNICODETEXT: /,$p' "$work/$run.clip" | sed '1s/^CF_UNICODETEXT: //')"
    [[ "$copied" == "$line"$'\r\n'"$nikon_line"$'\r\n'"$line" ]] ||
        fail "the clipboard holds $(sed -n '/^CF_UNICODETEXT: /,$p' "$work/$run.clip" | od -c)"
    balloons="$(grep -c 'title = L"' "$work/$run.tray" || true)"
    ((balloons == 1)) || fail "$balloons balloons: $(grep -a 'title = L"' "$work/$run.tray")"
    expect_balloon "$run" "Copied: 3 photos" 1 "$line\n$nikon_line\n$line"
}

stage="${1:?the stage}"
if [[ "$stage" == install ]]; then
    # A fresh copy of the prefix that Wine made for the tests (make_wine_prefix.sh).
    made="${SHOTNOTE_WINE_PREFIXES:?the folder of the Wine prefixes}/made"
    [[ -f "$made/system.reg" ]] || fail "no prefix $made: the test wine_prefix makes it"
    rm -rf "$WINEPREFIX"
    cp -a "$made" "$WINEPREFIX"
else
    [[ -f "$WINEPREFIX/system.reg" ]] || fail "no prefix $WINEPREFIX: the stage install makes it"
fi
if [[ "$stage" == verb-runs || "$stage" == verb-selection || "$stage" == send-to-runs ||
    "$stage" == in-german ]]; then
    restart_wine_server_on_display
    start_traced_desktop
else
    start_wine_desktop
fi

case "$stage" in
install)
    # A user PATH of over 2,000 characters with folders of accented and CJK letters, and a
    # variable that must stay unexpanded.
    long_path='%USERPROFILE%\bin'
    for n in $(seq 1 60); do
        long_path+=";C:\\Programme\\Jośé Ñandú $n\\写真フォト\\ツール"
    done
    "$wine" reg add 'HKCU\Environment' /v Path /t REG_EXPAND_SZ /f /d "$long_path" </dev/null \
        >/dev/null 2>&1
    user_path "$path_before"
    # The stored value ends in its terminating zero, which read_user_path shows as \0.
    [[ "$(sed -n 's/^text: //p' "$path_before")" == "$long_path\0" && ${#long_path} -gt 2000 ]] ||
        fail "the PATH set is not the one read back: $(cat "$path_before")"
    install_silently
    user_path "$path_installed"
    files="$(cd "$installed" 2>/dev/null && find . -type f | sort | tr '\n' ' ')"
    expected_files="$(release_files . uninstall.exe)"
    ((status == 0)) || fail "status $status"
    [[ "$files" == "$expected_files" ]] || fail "installed $files"
    ;;
verb)
    verb_command="\"$installed_windows\\shotnote-notify.exe\" --explorer-selection \"%1\""
    bad_types=""
    for type in $photo_types; do
        key="HKCU\\Software\\Classes\\SystemFileAssociations\\.$type\\shell\\shotnote.copy"
        if [[ "$(reg_value "$key" "")" != "Copy shooting data" ||
            "$(reg_value "$key" MUIVerb)" != "@$installed_windows\shotnote-notify.exe,-101" ||
            "$(reg_value "$key" MultiSelectModel)" != Player ||
            "$(reg_value "$key\\command" "")" != "$verb_command" ]]; then
            bad_types+=" $type"
        fi
    done
    [[ -z "$bad_types" ]] || fail "not registered as expected for:$bad_types;" \
        ".jpg command: $(reg_value "$verb_key\\command" "")"
    ;;
apps-entry)
    values=""
    for name in DisplayName DisplayVersion Publisher DisplayIcon InstallLocation \
        UninstallString QuietUninstallString; do
        values+="$name=$(reg_value "$uninstall_key" "$name")"$'\n'
    done
    values="${values%$'\n'}"
    expected_values="DisplayName=shotnote
DisplayVersion=$version
Publisher=shotnote maintainers
DisplayIcon=$installed_windows\\shotnote.exe
InstallLocation=$installed_windows
UninstallString=\"$installed_windows\\uninstall.exe\"
QuietUninstallString=\"$installed_windows\\uninstall.exe\" /S"
    size="$(reg_value "$uninstall_key" EstimatedSize)"
    [[ "$values" == "$expected_values" ]] || fail "reads $values"
    ((size > 0)) || fail "EstimatedSize $size"
    ;;
send-to)
    [[ -f "$send_to" ]] || fail "no $send_to"
    ;;
settings-entry)
    # The settings file made from the example, and a Start-menu entry that opens it in Notepad:
    # the shortcut keeps its target as 8-bit text and its arguments as UTF-16.
    cmp -s "$settings_file" "$installed/examples/notify.conf" ||
        fail "$settings_file is not the example"
    [[ -f "$settings_entry" ]] || fail "no $settings_entry"
    target="$(strings -a "$settings_entry" | grep -i 'notepad\.exe' || true)"
    arguments="$(strings -a -el "$settings_entry" | grep -F 'AppData\Roaming\shotnote\notify.conf' || true)"
    [[ -n "$target" && -n "$arguments" ]] ||
        fail "the Start-menu entry does not open the settings in Notepad: target '$target'," \
            "arguments '$arguments'"
    ;;
path-entry)
    # Our folder appended, the type kept: the variable in it stays unexpanded.
    [[ "$(sed -n 's/^text: //p' "$path_installed")" == \
        "$(sed -n 's/^text: //p' "$path_before" | sed 's/\\0$//');$installed_windows\\0" &&
        "$(sed -n 's/^type: //p' "$path_installed")" == REG_EXPAND_SZ ]] ||
        fail "PATH is now $(cat "$path_installed")"
    ;;
verb-runs)
    # The verb as Explorer runs it: through the shell, which finds the verb by the photo's type
    # and starts its registered command line with the photo's path, in a folder with blanks and
    # CJK letters, in place of %1.
    make_photos
    folder="$work/写真 フォト"
    mkdir -p "$folder"
    cp "$photos/canon.jpg" "$folder/ph€to 1.jpg"
    notify_run verb-runs "$helpers/invoke_verb.exe" shotnote.copy "$(win_path "$folder/ph€to 1.jpg")"
    [[ "$(cat "$work/verb-runs.out")" == "status: 0" ]] ||
        fail "the verb's run: $(cat "$work/verb-runs.out")"
    [[ "$(item verb-runs CF_UNICODETEXT)" == "$line" ]] ||
        fail "the clipboard holds $(tr '\n' ' ' <"$work/verb-runs.clip")"
    expect_balloon verb-runs "Copied: ph€to 1.jpg" 1 "$line"
    ;;
verb-selection)
    # Three selected photos, the verb invoked on each through the shell one right after the
    # other, as Explorer does: all three processes end well, the clipboard holds the three
    # lines in the order of the selection (not the order of the names), and one balloon says so.
    make_photos
    cp "$photos/canon.jpg" "$work/c.jpg"
    cp "$photos/nikon.jpg" "$work/a.jpg"
    cp "$photos/canon.jpg" "$work/b.jpg"
    notify_run verb-selection "$helpers/invoke_verb.exe" shotnote.copy "$(win_path "$work/c.jpg")" \
        "$(win_path "$work/a.jpg")" "$(win_path "$work/b.jpg")"
    [[ "$(cat "$work/verb-selection.out")" == $'status: 0\nstatus: 0\nstatus: 0' ]] ||
        fail "the verb's runs: $(cat "$work/verb-selection.out")"
    expect_three_lines verb-selection
    ;;
send-to-runs)
    # Three photos sent to the Send to entry, as Explorer sends them: its target started once
    # with every photo's path: the three lines in the order sent, and one balloon.
    make_photos
    cp "$photos/canon.jpg" "$work/c.jpg"
    cp "$photos/nikon.jpg" "$work/a.jpg"
    cp "$photos/canon.jpg" "$work/b.jpg"
    notify_run send-to-runs "$helpers/send_to_shortcut.exe" "$(win_path "$send_to")" \
        "$(win_path "$work/c.jpg")" "$(win_path "$work/a.jpg")" "$(win_path "$work/b.jpg")"
    [[ "$(cat "$work/send-to-runs.out")" == "status: 0" ]] ||
        fail "the Send to entry's run: $(cat "$work/send-to-runs.out")"
    expect_three_lines send-to-runs
    ;;
in-german)
    # The setup program's first page in German, with NSIS's own German texts, when the user's
    # interface language is German (Wine takes it from the locale).
    LC_ALL=de_DE.UTF-8 timeout 120 "$wine" "$helpers/setup_pages.exe" "$(win_path "$setup")" \
        </dev/null >"$work/pages" 2>&1 || fail "the setup program showed no page: $(cat "$work/pages")"
    tr -d '\r' <"$work/pages" >"$work/page"
    caption="$(nsis_text nlf SetupCaption)"
    for text in "${caption/\$(^Name)/shotnote $version}" "$(nsis_text nlf AgreeBtn)" \
        "$(nsis_text nsh MUI_TEXT_LICENSE_TITLE)"; do
        [[ -n "$text" ]] || fail "a text of NSIS's German translation is not found"
        grep -qxF "$text" <(sed 's/ *$//' "$work/page") ||
            fail "the first page lacks \"$text\": $(tr '\n' '|' <"$work/page")"
    done
    # Installed by that user where the user has no settings yet: the example in German.
    rm "$settings_file"
    status=0
    LC_ALL=de_DE.UTF-8 timeout 120 "$wine" "$(win_path "$setup")" /S </dev/null >/dev/null 2>&1 ||
        status=$?
    ((status == 0)) || fail "the silent install in German: status $status"
    cmp -s "$settings_file" "$installed/examples/de/notify.conf" ||
        fail "$settings_file is not the German example"
    # The verb, Send to and the Start-menu entry by their names in the user's language, whatever
    # the language of the setup program that registered them.
    expect_shown_names de_DE.UTF-8 "Aufnahmedaten kopieren" "shotnote-Einstellungen"
    expect_shown_names C.UTF-8 "Copy shooting data" "shotnote settings"
    ;;
over-installed)
    # Installed over itself: one copy, one entry, our folder once on the PATH.
    install_silently
    user_path "$work/path-reinstalled"
    entries="$({ timeout 60 "$wine" reg query \
        'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall' </dev/null 2>/dev/null ||
        true; } | tr -d '\r' | grep -ci 'shotnote' || true)"
    ((status == 0)) || fail "status $status"
    [[ "$entries" == 1 ]] || fail "$entries Apps & features entries"
    cmp -s "$path_installed" "$work/path-reinstalled" ||
        fail "PATH is now $(cat "$work/path-reinstalled")"
    ;;
uninstall)
    # The quiet uninstall command, as Apps & features runs it: nothing of ours is left, and the
    # user's PATH is byte for byte what it was.
    quiet="$(reg_value "$uninstall_key" QuietUninstallString)"
    uninstaller="${quiet#\"}"
    uninstaller="${uninstaller%%\"*}"
    [[ -n "$uninstaller" ]] || fail "no QuietUninstallString"
    status=0
    timeout 120 "$wine" "$uninstaller" /S </dev/null >/dev/null 2>&1 || status=$?
    ((status == 0)) || fail "the uninstaller ended with status $status"
    left=""
    # The uninstaller goes on in a copy of itself after the one started returns.
    for ((tenths = 0; tenths < 600; tenths++)); do
        [[ ! -e "$installed" ]] && ! key_exists "$uninstall_key" && break
        sleep 0.1
    done
    ((tenths < 600)) || left+=" the folder or the Apps & features entry;"
    for type in $photo_types; do
        if key_exists "HKCU\\Software\\Classes\\SystemFileAssociations\\.$type\\shell\\shotnote.copy"; then
            left+=" the verb for .$type;"
        fi
    done
    [[ ! -e "$send_to" ]] || left+=" the Send to entry;"
    [[ ! -e "$settings_entry" ]] || left+=" the Start-menu entry of the settings;"
    for folder in "$send_to_folder" "$programs_folder"; do
        ! grep -qa shotnote "$folder/desktop.ini" 2>/dev/null || left+=" a name in $folder/desktop.ini;"
    done
    user_path "$work/path-after"
    cmp -s "$path_before" "$work/path-after" ||
        left+=" a changed PATH: $(cat "$work/path-after");"
    [[ -z "$left" ]] || fail "left$left"
    ;;
*)
    fail "unknown stage $stage"
    ;;
esac

#!/usr/bin/env bash
# The release zip, unpacked into a clean folder: what it holds, the version resource of the
# program in it, and the program running from there.
# Usage: release_zip_test.sh contents|version-resource|program-runs
set -euo pipefail
# shellcheck source=tests/wine/wine_session.sh
source "$(dirname "$0")/wine_session.sh"
require_windows_build "$zip" "$helpers/seed_clipboard.exe" "$helpers/read_clipboard.exe" \
    "$helpers/version_info.exe"

unpacked="$work/unpacked"
mkdir -p "$unpacked"
(cd "$unpacked" && cmake -E tar xf "$zip")
top="./shotnote-$version-win64"
released="$unpacked/$top/shotnote.exe"

case "${1:?the check}" in
contents)
    contents="$(cd "$unpacked" && find . -type f | sort | tr '\n' ' ')"
    expected="$(release_files "$top")"
    [[ "$contents" == "$expected" ]] || fail "holds $contents"
    grep -q "GNU GENERAL PUBLIC LICENSE" "$unpacked/$top/LICENSE" ||
        fail "LICENSE is not the GPL text"
    cmp -s "$source_dir/CHANGELOG.md" "$unpacked/$top/CHANGELOG.md" ||
        fail "CHANGELOG.md is not the project's changelog"
    cmp -s "$source_dir/packaging/windows/README.txt" "$unpacked/$top/README.txt" ||
        fail "README.txt is not packaging/windows/README.txt"
    # Notepad before Windows 10 shows a text without CR LF line ends as one line.
    ! grep -qv $'\r$' "$unpacked/$top/README.txt" || fail "README.txt has lines that end without CR LF"
    python3 "$source_dir/scripts/dev/check-doc-links.py" "$unpacked/$top" ||
        fail "its pages link to files that it does not hold"
    ;;
version-resource)
    start_wine_server
    timeout 60 "$wine" "$helpers/version_info.exe" "$(win_path "$released")" </dev/null \
        >"$work/version.txt" 2>&1 || true
    expected="ProductName: shotnote
FileDescription: Copies the shooting data of a photo to the clipboard
ProductVersion: $version
FileVersion: $version"
    [[ "$(cat "$work/version.txt")" == "$expected" ]] ||
        fail "reads \"$(cat "$work/version.txt")\""
    ;;
program-runs)
    make_photos
    start_wine_desktop
    seed "seed ✓ zip"
    status=0
    timeout 60 "$wine" "$released" "$canon" </dev/null >"$work/run.out" 2>&1 || status=$?
    if ((status != 0)) || [[ -s "$work/run.out" ]]; then
        fail "status $status, output \"$(cat "$work/run.out")\""
    fi
    expect_published zip "$line"
    ;;
*)
    fail "unknown check $1"
    ;;
esac

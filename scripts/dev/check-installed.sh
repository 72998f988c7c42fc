#!/usr/bin/env bash
# Checks an installed shotnote as a user first meets it: each program's manual page is found
# where man is installed, and on a private X server /usr/bin/shotnote and
# /usr/bin/shotnote-notify each put the sample photo's line on the clipboard and print nothing,
# and xclip reads the line back. shotnote-notify does so even where no session bus is reachable
# (a package installed without its recommendations); it only says on standard error that no
# notification was shown. Needs Xvfb and xclip.
# Usage: check-installed.sh (from the source folder)
set -euo pipefail
cd "$(dirname "$0")/../.."

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

for program in shotnote shotnote-notify; do
    [[ -x /usr/bin/$program ]] || fail "/usr/bin/$program is not installed"
    if command -v man >/dev/null; then
        [[ $(man -w $program 2>&1) == /usr/share/man/man1/$program.1.gz ]] ||
            fail "man -w $program gives '$(man -w $program 2>&1)'"
    fi
done

# A private X server: the holder process that keeps the selection ends with it.
exec 3< <(exec Xvfb -displayfd 1 -nolisten tcp -noreset 2>/dev/null)
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null' EXIT
read -r display_number <&3
export DISPLAY=":$display_number"

expected_line="Canon EOS 40D | ISO 100 | 1/160 s | 135.0 mm | F7.1"
output=$(/usr/bin/shotnote samples/canon-eos-40d.jpg) || fail "shotnote ended with status $?"
[[ -z $output ]] || fail "shotnote printed: $output"
clipboard=$(xclip -o -selection clipboard 2>&1) || true
[[ $clipboard == "$expected_line" ]] || fail "the clipboard holds '$clipboard'"
echo "shotnote samples/canon-eos-40d.jpg: the clipboard holds '$clipboard'"

printf 'seeded' | xclip -selection clipboard
output=$(DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent /usr/bin/shotnote-notify \
    samples/canon-eos-40d.jpg 2>/dev/null) || fail "shotnote-notify ended with status $?"
[[ -z $output ]] || fail "shotnote-notify printed: $output"
clipboard=$(xclip -o -selection clipboard 2>&1) || true
[[ $clipboard == "$expected_line" ]] ||
    fail "after shotnote-notify the clipboard holds '$clipboard'"
echo "shotnote-notify samples/canon-eos-40d.jpg: the clipboard holds '$clipboard'"

echo "installed checks: $failures failed"
((failures == 0))

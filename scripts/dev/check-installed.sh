#!/usr/bin/env bash
# Checks an installed shotnote as a user first meets it: on a private X server, /usr/bin/shotnote
# puts the sample photo's line on the clipboard and prints nothing, and xclip reads the line back;
# the manual page is found where man is installed. Needs Xvfb and xclip.
# Usage: check-installed.sh (from the source folder)
set -euo pipefail
cd "$(dirname "$0")/../.."

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

exec 3< <(exec Xvfb -displayfd 1 -nolisten tcp -noreset 2>/dev/null)
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null' EXIT
read -r display_number <&3
export DISPLAY=":$display_number"

expected_line="Canon EOS 40D | ISO 100 | 1/160 s | 135.0 mm | F7.1"
output=$(shotnote samples/canon-eos-40d.jpg) || fail "shotnote ended with status $?"
[[ -z $output ]] || fail "shotnote printed: $output"
clipboard=$(xclip -o -selection clipboard 2>&1) || true
[[ $clipboard == "$expected_line" ]] || fail "the clipboard holds '$clipboard'"
echo "shotnote samples/canon-eos-40d.jpg: the clipboard holds '$clipboard'"

if command -v man >/dev/null; then
    [[ $(man -w shotnote 2>&1) == /usr/share/man/man1/shotnote.1.gz ]] ||
        fail "man -w shotnote gives '$(man -w shotnote 2>&1)'"
fi
echo "installed checks: $failures failed"
((failures == 0))

#!/usr/bin/env bash
# Renders the manual page with every formatter Debian offers for it and fails on any warning:
# groff (package groff-base), man-db's man, and mandoc's stricter lint.
# Usage: check_man_page.sh doc/shotnote.1
set -uo pipefail

page=$1
failures=0

# Runs a check and fails it when the tool is missing, fails, or says anything at all.
expect_silence() {
    local name=$1
    shift
    if ! command -v "$1" >/dev/null; then
        echo "FAIL: $1 is missing"
        failures=$((failures + 1))
        return
    fi
    local output status
    output=$("$@" 2>&1)
    status=$?
    if ((status != 0)) || [[ -n $output ]]; then
        echo "FAIL: $name (status $status):"
        echo "$output"
        failures=$((failures + 1))
    fi
}

expect_silence "groff -man -ww -z" groff -man -ww -z "$page"
expect_silence "mandoc -T lint" mandoc -T lint "$page"
# man writes the page to standard output and its formatter's warnings to standard error.
expect_silence "man --warnings -l" bash -c 'man --warnings -l "$1" 2>&1 >/dev/null' man "$page"

echo "manual page checks: $failures failed"
((failures == 0))

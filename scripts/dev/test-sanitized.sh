#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer (in build-sanitize) and
# runs the test suite under them, on what they can see: the labels whose programs are built
# here. Any sanitizer report fails the run, also one written by a process whose standard error
# goes nowhere, such as the detached clipboard holder: every instrumented process writes its
# reports to a file of its own in the reports folder. Arguments go to ctest (-R NAME, for one).
set -euo pipefail
cd "$(dirname "$0")/../.."

build=build-sanitize
cmake -S . -B "$build" -DBUILD_TESTING=ON -DSHOTNOTE_SANITIZE=ON
cmake --build "$build" -j"$(nproc)"

reports="$PWD/$build/sanitizer-reports"
rm -rf "$reports"
mkdir -p "$reports"
# Given to the tests alone: every process that the run starts inherits them, and so names this
# run's reports folder in its environment. The C library's leaks that are not shotnote's are
# left out (sanitizer-suppressions.txt).
asan_options="log_path=$reports/asan:detect_leaks=1:halt_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
ubsan_options="log_path=$reports/ubsan:print_stacktrace=1:halt_on_error=1"
lsan_options="suppressions=$PWD/scripts/dev/sanitizer-suppressions.txt:print_suppressions=0"

# The processes that the run started and that can still write a report: those whose
# environment names this run's reports folder (a detached holder may serve a display for a
# while after its test has ended).
run_processes() {
    local environ pid
    for environ in /proc/[0-9]*/environ; do
        pid="${environ#/proc/}"
        pid="${pid%/environ}"
        if grep -qzxF "ASAN_OPTIONS=$asan_options" "$environ" 2>/dev/null; then
            echo "$pid"
        fi
    done
}

# Without the labels of the Windows programs under Wine and of the macOS program, which are not
# built with the sanitizers, nor those of the shipped files and of the file managers, whose
# programs are not either: shotnote-notify, which a file manager's menu runs, runs here under
# the label desktop.
status=0
ASAN_OPTIONS="$asan_options" UBSAN_OPTIONS="$ubsan_options" LSAN_OPTIONS="$lsan_options" \
    ctest --test-dir "$build" --output-on-failure -j2 -LE 'windows|macos|distribution|file-managers' \
    "$@" || status=$?
# Every report is written by the time the last of those processes has ended.
for ((tenths = 0; tenths < 600; tenths++)); do
    left="$(run_processes)"
    [[ -n "$left" ]] || break
    sleep 0.1
done
if [[ -n "$left" ]]; then
    echo "Processes of the run still running after a minute, which may yet write a report:"
    for pid in $left; do
        echo "  $pid: $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)"
    done
    status=1
fi
for report in "$reports"/*; do
    [[ -e "$report" ]] || continue
    echo "Sanitizer report $report:"
    cat "$report"
    status=1
done
exit "$status"

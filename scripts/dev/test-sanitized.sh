#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer (in build-sanitize) and
# runs the whole test suite under them. Any sanitizer report fails the run, also one written by
# a process whose standard error goes nowhere, such as the detached clipboard holder: every
# instrumented process writes its reports to a file of its own in the reports folder.
set -euo pipefail
cd "$(dirname "$0")/../.."

build=build-sanitize
cmake -S . -B "$build" -DBUILD_TESTING=ON -DSHOTNOTE_SANITIZE=ON
cmake --build "$build" -j2

reports="$PWD/$build/sanitizer-reports"
rm -rf "$reports"
mkdir -p "$reports"
export ASAN_OPTIONS="log_path=$reports/asan:detect_leaks=1:halt_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="log_path=$reports/ubsan:print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/dev/sanitizer-suppressions.txt:print_suppressions=0"

# The Windows programs under Wine and the macOS program are not built with the sanitizers: the
# labels windows and macos stay out.
status=0
ctest --test-dir "$build" --output-on-failure -j2 -LE 'windows|macos' || status=$?
# The holder may still be serving a test's display for a moment after its test has ended.
sleep 1
for report in "$reports"/*; do
    [[ -e "$report" ]] || continue
    echo "Sanitizer report $report:"
    cat "$report"
    status=1
done
exit "$status"

#!/usr/bin/env bash
# Checks that the built programs carry Debian's hardening, with hardening-check (devscripts):
# position-independent, stack protector, full RELRO with immediate binding, and no sign of a
# function left unprotected by stack-clash protection.
#   check_hardening.sh PROGRAM...
#
# Fortified functions: the compiler calls the checking variant (__memcpy_chk, ...) only where
# it cannot prove a call safe; in a program whose every such call is proven safe, hardening-check
# finds none and reports "no", though the program was built fortified. All programs are built
# with the same flags, so at least one of them has to show fortified calls.
#
# Control-flow protection: the linker marks a program (IBT, SHSTK) only when every object in it
# is marked, the C library's start files included; where they are not (Debian 12), no program
# can be marked and the check is left to the release whose start files are.
#
# Branch protection (BTI, PAC), which newer hardening-check versions look for, exists on 64-bit
# ARM only; on x86-64, control-flow protection is its counterpart.
set -euo pipefail

if ! command -v hardening-check >/dev/null; then
    echo "check_hardening: hardening-check is missing (package devscripts)" >&2
    exit 1
fi

start_file=$(${CXX:-c++} -print-file-name=Scrt1.o 2>/dev/null || true)
options=(--nofortify)
if [[ ! -f $start_file ]] || ! readelf -n "$start_file" | grep -q 'IBT'; then
    options+=(--nocfprotection)
    echo "check_hardening: the C library's start files carry no control-flow marking;" \
        "control-flow protection is not checked"
fi

usage=$(hardening-check --help 2>&1 || true)
if [[ $(uname -m) != aarch64 && $usage == *--nobranchprotection* ]]; then
    options+=(--nobranchprotection)
fi

failures=0
fortified=0
for program in "$@"; do
    report=$(hardening-check --verbose "${options[@]}" "$program") || {
        echo "FAIL: $program is not hardened:"
        failures=$((failures + 1))
    }
    echo "$report"
    if grep -q 'Fortify Source functions: yes' <<<"$report"; then
        fortified=$((fortified + 1))
    fi
done
if ((fortified == 0)); then
    echo "FAIL: none of the programs calls a fortified function"
    failures=$((failures + 1))
fi
((failures == 0))

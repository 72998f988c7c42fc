#!/usr/bin/env bash
# What the Windows programs' PE headers declare, read with MinGW-w64's objdump, and the icon
# that they carry, read with icoutils' wrestool and icotool.
# Usage: pe_header_test.sh system-dlls-only PROGRAM | aslr-and-dep PROGRAM |
#        windows-subsystem PROGRAM | icon PROGRAM
# PROGRAM is a file name in the Windows build, or a pattern that names one file there.
set -euo pipefail
# shellcheck source=tests/wine/wine_session.sh
source "$(dirname "$0")/wine_session.sh"
check="${1:?the check}"
# shellcheck disable=SC2206 # a pattern, such as the setup program's with its version
programs=($build/${2:?the program})
program="${programs[0]}"
require_windows_build "$program"
header="$("$objdump" -p "$program")"

case "$check" in
system-dlls-only)
    # An executable that needs nothing but the system's DLLs.
    imports="$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$header" | tr '\n' ' ')"
    foreign=""
    for dll in $imports; do
        case "${dll,,}" in
        kernel32.dll | user32.dll | advapi32.dll | shell32.dll | psapi.dll | ws2_32.dll) ;;
        msvcrt.dll | ucrtbase.dll | api-ms-win-*.dll) ;;
        *) foreign+=" $dll" ;;
        esac
    done
    [[ -n "$imports" && -z "$foreign" ]] || fail "imports $imports"
    ;;
aslr-and-dep)
    # Address space layout randomization, with the 64-bit address space (high entropy), and
    # data execution prevention; relocation needs the program's base relocations, which a
    # linker may otherwise leave out.
    characteristics="$(awk '/^DllCharacteristics/ { on = 1; next }
        on && /^[[:space:]]/ { print $1; next } { on = 0 }' <<<"$header" | tr '\n' ' ')"
    relocations="$(awk '/Base Relocation Directory/ { print $4 }' <<<"$header")"
    missing_flags=""
    for flag in HIGH_ENTROPY_VA DYNAMIC_BASE NX_COMPAT; do
        [[ " $characteristics" == *" $flag "* ]] || missing_flags+=" $flag"
    done
    [[ -z "$missing_flags" ]] ||
        fail "DllCharacteristics lacks$missing_flags (has $characteristics)"
    [[ -n "$relocations" && ! "$relocations" =~ ^0+$ ]] || fail "no base relocations"
    ;;
windows-subsystem)
    # A program of the Windows subsystem, for which no console window ever opens.
    subsystem="$(sed -n 's/^Subsystem[[:space:]]*//p' <<<"$header")"
    [[ "$subsystem" == *"(Windows GUI)" ]] || fail "Subsystem $subsystem"
    ;;
icon)
    # shotnote's icon, first among the program's icons as Explorer takes it, in the sizes that
    # Windows draws: 16, 24, 32 and 48 px, and 256 px kept as PNG.
    first_icon="$(wrestool --list --type=group_icon "$program" | head -n 1)"
    [[ -n "$first_icon" ]] || fail "no icon in $program"
    name="$(sed -n 's/.*--name=\([^ ]*\).*/\1/p' <<<"$first_icon")"
    # icotool reads a PNG image of an icon only from a file it can seek in.
    icon="$(mktemp)"
    wrestool --extract --type=group_icon --name="${name//\'/}" "$program" >"$icon"
    sizes="$(icotool --list "$icon" | sed -n 's/.*--width=\([0-9]*\).*/\1/p' | sort -n |
        tr '\n' ' ')"
    rm -f "$icon"
    [[ "$sizes" == "16 24 32 48 256 " ]] || fail "the first icon has the sizes $sizes"
    ;;
*)
    fail "unknown check $check"
    ;;
esac

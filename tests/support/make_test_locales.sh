#!/usr/bin/env bash
# Compiles the locales that the tests run programs in into a folder of their own, which they
# name in LOCPATH: the tests need no locale of the machine's, and change none. Locales made by
# an earlier run of the same C library are kept.
# Needs localedef and the locales' sources (the package locales).
# Usage: make_test_locales.sh FOLDER
set -euo pipefail
folder="${1:?the folder of the locales}"
# German, Swiss German (a region without a catalogue of its own), French, Japanese and Polish
# (shotnote's languages tried), Swedish (a language without a catalogue) and Turkish, whose
# capital of i is İ; all but Japanese write numbers with a decimal comma.
locales=(de_DE de_CH fr_FR ja_JP pl_PL sv_SE tr_TR)

if [[ ! -d /usr/share/i18n/locales ]]; then
    echo "make_test_locales: /usr/share/i18n/locales is missing: install the package locales" >&2
    exit 1
fi
# The C library whose localedef made them: another release may read them differently.
library="$(getconf GNU_LIBC_VERSION)"
if [[ "$(cat "$folder/made-by" 2>/dev/null)" != "$library" ]]; then
    rm -rf "$folder"
fi
mkdir -p "$folder"
for locale in "${locales[@]}"; do
    [[ -d "$folder/$locale.UTF-8" ]] && continue
    # Made beside its place and moved there whole, so that a run cut short leaves none half made.
    (localedef -i "$locale" -f UTF-8 "$folder/.$locale.UTF-8" &&
        mv "$folder/.$locale.UTF-8" "$folder/$locale.UTF-8") &
done
failed=0
for job in $(jobs -p); do
    wait "$job" || failed=1
done
((failed == 0)) || { echo "make_test_locales: localedef failed" >&2; exit 1; }
echo "$library" >"$folder/made-by"

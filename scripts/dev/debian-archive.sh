#!/usr/bin/env bash
# Prints the address of the Debian archive that this machine's own apt sources use for its
# release (the entry whose suite is the release's code name, not its -security or -updates
# suite), so that other Debian releases and source packages are fetched from the same place.
# Fails when no such entry is found.
set -euo pipefail

codename=$(. /etc/os-release && echo "${VERSION_CODENAME:?}")

# deb822 entries (*.sources): a stanza per entry, fields Types, URIs, Suites.
for file in /etc/apt/sources.list.d/*.sources; do
    [[ -f $file ]] || continue
    awk -v codename="$codename" '
        function flush() {
            if (types ~ /(^| )deb( |$)/ && (" " suites " ") ~ (" " codename " ") && uris != "") {
                split(uris, first, " ")
                print first[1]
                found = 1
                exit
            }
            types = suites = uris = ""
        }
        /^[ \t]*$/ { flush(); next }
        /^[ \t]*#/ { next }
        /^Types:/  { sub(/^Types:[ \t]*/, "");  types = $0 }
        /^URIs:/   { sub(/^URIs:[ \t]*/, "");   uris = $0 }
        /^Suites:/ { sub(/^Suites:[ \t]*/, ""); suites = $0 }
        END { if (!found) flush() }
    ' "$file" | head -n 1 | grep . && exit 0
done

# One-line entries: deb [options] URI suite components...
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -f $file ]] || continue
    awk -v codename="$codename" '
        $1 == "deb" {
            i = 2
            if ($i ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
            if ($(i + 1) == codename) { print $i; exit }
        }
    ' "$file" | head -n 1 | grep . && exit 0
done

echo "debian-archive: no apt source for $codename found" >&2
exit 1

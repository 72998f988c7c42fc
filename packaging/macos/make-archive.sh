#!/usr/bin/env bash
# Makes the macOS release archive OUTPUT/shotnote-<version>-macos.tar.gz from the universal
# program: one folder, shotnote-<version>-macos, with the program, the read-me for Mac users
# (README.txt here), the manual page, the licence and the changelog. The README and the pages of
# doc/ stay out: they begin with Linux, and their links lead to files the folder does not hold.
# Usage: make-archive.sh PROGRAM VERSION OUTPUT
set -euo pipefail
program="${1:?the program}"
version="${2:?the version}"
output="${3:?the output folder}"
source="$(cd "$(dirname "$0")/../.." && pwd)"

name="shotnote-$version-macos"
staging="$output/archive"
rm -rf "$staging"
mkdir -p "$staging/$name"
install -m 755 "$program" "$staging/$name/shotnote"
install -m 644 "$source/packaging/macos/README.txt" "$source/doc/shotnote.1" "$source/LICENSE" \
    "$source/CHANGELOG.md" "$staging/$name"
# Entries in name order and without the builder's names, so that the same files give the same
# listing; gzip -n leaves the archive's own time out.
tar -C "$staging" --sort=name --owner=0 --group=0 --numeric-owner -cf - "$name" |
    gzip -9 -n >"$output/$name.tar.gz"
rm -rf "$staging"

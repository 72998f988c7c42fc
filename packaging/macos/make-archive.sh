#!/usr/bin/env bash
# Makes the macOS release archive OUTPUT/shotnote-<version>-macos.tar.gz from the universal
# program: one folder, shotnote-<version>-macos, with the program, the README with its pages
# and the manual page in doc/, the licence and the changelog.
# Usage: make-archive.sh PROGRAM VERSION OUTPUT
set -euo pipefail
program="${1:?the program}"
version="${2:?the version}"
output="${3:?the output folder}"
source="$(cd "$(dirname "$0")/../.." && pwd)"

name="shotnote-$version-macos"
staging="$output/archive"
rm -rf "$staging"
mkdir -p "$staging/$name/doc"
install -m 755 "$program" "$staging/$name/shotnote"
install -m 644 "$source/README.md" "$source/LICENSE" "$source/CHANGELOG.md" "$staging/$name"
install -m 644 "$source"/doc/*.md "$source/doc/notification.png" "$source/doc/shotnote.1" \
    "$staging/$name/doc"
# Entries in name order and without the builder's names, so that the same files give the same
# listing; gzip -n leaves the archive's own time out.
tar -C "$staging" --sort=name --owner=0 --group=0 --numeric-owner -cf - "$name" |
    gzip -9 -n >"$output/$name.tar.gz"
rm -rf "$staging"

#!/usr/bin/env bash
# The version that a build carries is the one its changelog and manual pages state: the newest
# changelog entry is headed by it ("## 1.1.0 (unreleased)" until it is released, then
# "## 1.1.0 (<date>)"), and each manual page's title line names it.
# Usage: check_version.sh <version> <source folder>
set -uo pipefail

version=$1
source_folder=$2
failures=0

newest_entry=$(grep -m1 '^## ' "$source_folder/CHANGELOG.md")
if [[ "$newest_entry" != "## $version ("* ]]; then
    echo "FAIL: the changelog's newest entry is '$newest_entry', not version $version"
    failures=$((failures + 1))
fi
for page in "$source_folder"/doc/*.1; do
    if ! grep -q "^\.TH .* \"shotnote $version\" " "$page"; then
        echo "FAIL: $(basename "$page") does not name shotnote $version: $(grep -m1 '^\.TH' "$page")"
        failures=$((failures + 1))
    fi
done
echo "version checks of $version: $failures failed"
((failures == 0))

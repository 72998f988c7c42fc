#!/usr/bin/env bash
# Makes the macOS release archive OUTPUT/shotnote-<version>-macos.tar.gz from the programs in
# PROGRAMS (shotnote and shotnote-notify, the universal programs): one folder,
# shotnote-<version>-macos, with the programs, their manual pages, the Quick Action "Copy
# shooting data" (an Automator workflow bundle, with shotnote's icon as its Quick Look
# thumbnail and its name in each language of the catalogues), the commands that install and remove them
# (install.sh, remove.sh), the read-me for Mac users (README.txt here), the example of the
# settings file, the licence and the changelog; and the translations: the catalogues of the
# notification's texts, locale/<language>/LC_MESSAGES/shotnote.mo, which install.sh installs,
# and the example settings in each language, examples/<language>/notify.conf. The README and
# the pages of doc/ stay out: they begin with Linux, and their links lead to files the folder
# does not hold.
# Usage: make-archive.sh PROGRAMS VERSION OUTPUT [TRANSLATIONS]
#   TRANSLATIONS  the build folder that holds locale/ and examples/ (cmake/translations.cmake),
#                 PROGRAMS by default
set -euo pipefail
programs="${1:?the folder of the programs}"
version="${2:?the version}"
output="${3:?the output folder}"
translations="${4:-$programs}"
source="$(cd "$(dirname "$0")/../.." && pwd)"
macos="$source/packaging/macos"

name="shotnote-$version-macos"
staging="$output/archive"
rm -rf "$staging"
mkdir -p "$staging/$name"
install -m 755 "$programs/shotnote" "$programs/shotnote-notify" "$macos/install.sh" \
    "$macos/remove.sh" "$staging/$name"
install -m 644 "$macos/README.txt" "$source/doc/shotnote.1" "$source/doc/shotnote-notify.1" \
    "$translations/examples/notify.conf" "$source/LICENSE" "$source/CHANGELOG.md" \
    "$staging/$name"
for language in $(grep -v '^#' "$source/po/LINGUAS"); do
    install -D -m 644 "$translations/locale/$language/LC_MESSAGES/shotnote.mo" \
        "$staging/$name/locale/$language/LC_MESSAGES/shotnote.mo"
    install -D -m 644 "$translations/examples/$language/notify.conf" \
        "$staging/$name/examples/$language/notify.conf"
done
quick_action="Copy shooting data.workflow"
mkdir -p "$staging/$name/$quick_action/Contents/QuickLook"
install -m 644 "$macos/$quick_action/Contents/"* "$staging/$name/$quick_action/Contents"
# Finder shows a bundle by the image in its QuickLook folder: shotnote's icon, drawn once as
# packaging/common/shotnote.svg, at the largest size of a Mac's icons.
rsvg-convert --width=512 --height=512 \
    --output="$staging/$name/$quick_action/Contents/QuickLook/Thumbnail.png" \
    "$source/packaging/common/shotnote.svg"
chmod 644 "$staging/$name/$quick_action/Contents/QuickLook/Thumbnail.png"
# Its name in Finder's menus in each language, from the same catalogues:
# Contents/Resources/<language>.lproj/ServicesMenu.strings, and the list of the languages in
# its Info.plist.
python3 "$macos/localize-quick-action.py" "$staging/$name/$quick_action" \
    "$translations/locale" "$source/po/LINGUAS"
# Entries in name order and without the builder's names, so that the same files give the same
# listing; gzip -n leaves the archive's own time out.
tar -C "$staging" --sort=name --owner=0 --group=0 --numeric-owner -cf - "$name" |
    gzip -9 -n >"$output/$name.tar.gz"
rm -rf "$staging"

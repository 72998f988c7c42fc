#!/bin/sh
# Installs shotnote on this Mac from the unpacked archive that holds this script, for the user
# who runs it, in Terminal, without sudo:
#   - shotnote and shotnote-notify into /usr/local/bin, their manual pages into
#     /usr/local/share/man/man1 and the catalogues of the notification's texts in each language
#     into /usr/local/share/locale (through sudo, which asks for the password, where the user
#     cannot write there);
#   - the Quick Action "Copy shooting data" into ~/Library/Services, for Finder;
#   - and removes the quarantine mark of a download from what it installed, and from nothing else.
# remove.sh (this script with --remove) takes the same files away again.
#
# Usage: sh install.sh [--prefix FOLDER] [--remove]
#   --prefix FOLDER  below FOLDER in place of /usr/local; the Quick Action then runs the
#                    shotnote-notify there. Letters, digits and / . _ - only, as the folder is
#                    written into the Quick Action's shell command.
#
# It is written for macOS's /bin/sh and uses nothing beyond POSIX sh and the system's xattr.
set -eu

quick_action="Copy shooting data.workflow"
programs="shotnote shotnote-notify"
pages="shotnote.1 shotnote-notify.1"
quarantine=com.apple.quarantine
# The path that the Quick Action's command names, as the archive holds it.
archive_notify=/usr/local/bin/shotnote-notify

here=$(cd "$(dirname "$0")" && pwd)
prefix=/usr/local
action=install

say() {
    printf '%s: %s\n' "$action" "$*"
}

fail() {
    printf '%s: %s\n' "$action" "$*" >&2
    exit 1
}

usage() {
    echo "Usage: sh install.sh [--prefix FOLDER] [--remove]" >&2
    exit 2
}

while [ $# -gt 0 ]; do
    case $1 in
    --prefix)
        [ $# -ge 2 ] || usage
        prefix=$2
        shift 2
        ;;
    --remove)
        action=remove
        shift
        ;;
    *) usage ;;
    esac
done

case $prefix in
/*) ;;
*) fail "the folder must be given from /: $prefix" ;;
esac
case $prefix in
*[!A-Za-z0-9/._-]*) fail "the folder may hold letters, digits and / . _ - only: $prefix" ;;
esac
# Under sudo the Quick Action would go into another user's Library, or belong to root.
if [ -n "${SUDO_USER:-}" ]; then
    fail "run it as yourself, without sudo: it asks for the password itself where it needs to"
fi
[ -n "${HOME:-}" ] || fail "HOME is not set"

bin=$prefix/bin
man1=$prefix/share/man/man1
locale=$prefix/share/locale
services=$HOME/Library/Services
# The languages of the archive's catalogues, locale/<language>/LC_MESSAGES/shotnote.mo.
catalogue=LC_MESSAGES/shotnote.mo
languages=
for path in "$here"/locale/*/"$catalogue"; do
    [ -e "$path" ] || continue
    path=${path%/"$catalogue"}
    languages="$languages ${path##*/}"
done

# Whether the user can make or change the folder: it, or its nearest parent that exists, is
# writable.
writable() {
    folder=$1
    while [ ! -e "$folder" ]; do
        folder=$(dirname "$folder")
    done
    [ -w "$folder" ]
}

# Commands on the prefix's folders run through sudo where the user cannot write there, as in
# /usr/local on a Mac without Homebrew.
as_admin=
if ! writable "$bin" || ! writable "$man1" || ! writable "$locale"; then
    say "$prefix belongs to the administrator: sudo asks for your password"
    as_admin=sudo
fi

# Removes the quarantine mark from each path given that has it. The prefix's files through
# sudo where needed: `unquarantine "$as_admin" PATH...`, or "" for the user's own.
unquarantine() {
    as=$1
    shift
    for path in "$@"; do
        if xattr -p "$quarantine" "$path" >/dev/null 2>&1; then
            $as xattr -d "$quarantine" "$path"
        fi
    done
}

if [ "$action" = remove ]; then
    for name in $programs; do
        $as_admin rm -f "$bin/$name"
    done
    for name in $pages; do
        $as_admin rm -f "$man1/$name"
    done
    for language in $languages; do
        $as_admin rm -f "$locale/$language/$catalogue"
    done
    rm -rf "${services:?}/$quick_action"
    say "removed shotnote and shotnote-notify from $bin, their manual pages from $man1," \
        "their catalogues from $locale and \"Copy shooting data\" from $services"
    exit 0
fi

for name in $programs $pages "$quick_action"; do
    [ -e "$here/$name" ] || fail "$here/$name is missing: unpack the whole archive"
done
$as_admin mkdir -p "$bin" "$man1"
for name in $programs; do
    $as_admin install -m 755 "$here/$name" "$bin/$name"
    unquarantine "$as_admin" "$bin/$name"
done
for name in $pages; do
    $as_admin install -m 644 "$here/$name" "$man1/$name"
    unquarantine "$as_admin" "$man1/$name"
done
for language in $languages; do
    $as_admin mkdir -p "$locale/$language/LC_MESSAGES"
    $as_admin install -m 644 "$here/locale/$language/$catalogue" "$locale/$language/$catalogue"
    unquarantine "$as_admin" "$locale/$language/$catalogue"
done

# The Quick Action anew, its command naming the shotnote-notify just installed.
mkdir -p "$services"
rm -rf "${services:?}/$quick_action"
cp -R "$here/$quick_action" "$services/"
workflow=$services/$quick_action/Contents/document.wflow
sed "s|$archive_notify|$bin/shotnote-notify|" "$workflow" >"$workflow.new"
mv "$workflow.new" "$workflow"
# The bundle and every folder and file in it.
find "$services/$quick_action" | while IFS= read -r path; do
    unquarantine "" "$path"
done

say "shotnote and shotnote-notify are in $bin, their manual pages in $man1, their catalogues" \
    "in $locale"
say "\"Copy shooting data\" is in $services: right-click photos in Finder, then Quick Actions"

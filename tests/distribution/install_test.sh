#!/usr/bin/env bash
# Installs the built project twice, once with `cmake --install --prefix` and once with DESTDIR,
# and checks that exactly the expected files land below the chosen folder and that they work
# from there: the programs run, man finds the pages, bash-completion loads the completion.
# Usage: install_test.sh build-folder configured-install-prefix source-folder
set -uo pipefail

build=$1
configured_prefix=$2
source=$3
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT

# Each language of the translations has its catalogue and its example of the settings file.
languages=$(grep -v '^#' "$source/po/LINGUAS")
expected_files=$(
    printf '%s\n' bin/shotnote bin/shotnote-notify bin/shotnote-thunar-action \
        share/applications/shotnote.desktop share/bash-completion/completions/shotnote \
        share/caja-python/extensions/shotnote.py share/doc/shotnote/changelog.gz \
        share/doc/shotnote/copyright share/doc/shotnote/examples/notify.conf \
        share/kio/servicemenus/shotnote.desktop \
        share/man/man1/shotnote-notify.1.gz share/man/man1/shotnote-thunar-action.1.gz \
        share/man/man1/shotnote.1.gz share/nautilus-python/extensions/shotnote.py \
        share/nemo/actions/shotnote.nemo_action share/shotnote/shotnote.uca.xml \
        share/icons/hicolor/scalable/apps/shotnote.svg
    printf 'share/icons/hicolor/%sx%s/apps/shotnote.png\n' 16 16 22 22 24 24 32 32 48 48 64 64 \
        128 128 256 256
    for language in $languages; do
        printf '%s\n' "share/locale/$language/LC_MESSAGES/shotnote.mo" \
            "share/doc/shotnote/examples/$language/notify.conf"
    done
)
expected_files=$(LC_ALL=C sort <<<"$expected_files")

# Lists the files below a folder, relative to it, sorted.
list_files() {
    (cd "$1" && find . -type f -printf '%P\n' | LC_ALL=C sort)
}

check_installed_tree() {
    local root=$1 prefix=$2 files
    files=$(list_files "$root")
    [[ $files == "$(sed "s|^|${prefix#/}${prefix:+/}|" <<<"$expected_files")" ]] ||
        fail "below $root the install wrote:"$'\n'"$files"
}

# --- cmake --install --prefix ---------------------------------------------------------------
prefix=$folder/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install --prefix failed"
check_installed_tree "$prefix" ""

cmp -s "$source/packaging/linux/shotnote.bash-completion" "$prefix/share/bash-completion/completions/shotnote" ||
    fail "the installed completion differs from packaging/linux/shotnote.bash-completion"
cmp -s "$build/shotnote.desktop" "$prefix/share/applications/shotnote.desktop" ||
    fail "the installed desktop entry differs from the translated one of the build"
for page in shotnote shotnote-notify shotnote-thunar-action; do
    cmp -s "$source/doc/$page.1" <(gzip -dc "$prefix/share/man/man1/$page.1.gz") ||
        fail "the installed manual page $page.1.gz does not unpack to doc/$page.1"
done

usage=$("$prefix/bin/shotnote")
status=$?
[[ $status == 1 && $usage == *"Usage: $prefix/bin/shotnote [optional parameters] file"* ]] ||
    fail "the installed program printed status $status and: $usage"

usage=$("$prefix/bin/shotnote-notify")
status=$?
[[ $status == 1 && $usage == "Usage: $prefix/bin/shotnote-notify [optional parameters] photo..."* ]] ||
    fail "the installed shotnote-notify printed status $status and: $usage"

for page in shotnote shotnote-notify shotnote-thunar-action; do
    found_page=$(MANPATH=$prefix/share/man man -w "$page" 2>&1)
    [[ $found_page == "$prefix/share/man/man1/$page.1.gz" ]] ||
        fail "man -w $page found '$found_page'"
done

# bash-completion looks for completions below every folder of XDG_DATA_DIRS.
loaded=$(XDG_DATA_DIRS=$prefix/share bash -c '
    source /usr/share/bash-completion/bash_completion
    _completion_loader shotnote
    complete -p shotnote' 2>&1)
[[ $loaded == "complete -F _shotnote shotnote" ]] ||
    fail "bash-completion did not load the installed completion: $loaded"

# --- DESTDIR ----------------------------------------------------------------------------------
destdir=$folder/destdir
DESTDIR=$destdir cmake --install "$build" >/dev/null || fail "DESTDIR install failed"
check_installed_tree "$destdir" "$configured_prefix"

echo "install checks: $failures failed"
((failures == 0))

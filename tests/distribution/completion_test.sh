#!/usr/bin/env bash
# Drives the bash completion of shotnote through bash-completion's own machinery, the way bash
# calls it on a Tab, in a folder of sample files, and checks every offer exactly.
# Usage: completion_test.sh packaging/linux/shotnote.bash-completion
set -uo pipefail

completion_file=$(realpath "$1")
bash_completion=/usr/share/bash-completion/bash_completion
if [[ ! -r $bash_completion ]]; then
    echo "FAIL: $bash_completion is missing (Debian package bash-completion)"
    exit 1
fi
# shellcheck source=/dev/null
source "$bash_completion"
# shellcheck source=/dev/null
source "$completion_file"

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder" || exit 1
mkdir sub empty.jpg.d
touch a.jpg B.JPG c.Jpeg "d e.png" raw.CR2 side.xmp shot.heic shot.jxl notes.txt anim.gif \
    picture.bmp sub/inner.tif sub/readme

# Completes the command line as typed (the cursor at its end) and prints the offers, sorted,
# one per line.
complete_line() {
    COMP_LINE=$1
    COMP_POINT=${#COMP_LINE}
    read -ra COMP_WORDS <<<"$COMP_LINE"
    if [[ $COMP_LINE == *' ' ]]; then
        COMP_WORDS+=("")
    fi
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _shotnote shotnote "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" 2>/dev/null
    if ((${#COMPREPLY[@]} > 0)); then
        printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort
    fi
}

# command line | expected offers, comma-separated (empty: no offer at all)
cases=(
    "shotnote -|-pat,-post,-pre,-sep"
    "shotnote -p|-pat,-post,-pre"
    "shotnote -pos|-post"
    "shotnote a.jpg -|-pat,-post,-pre,-sep"
    "shotnote -pre x -s|-sep"
    "shotnote |B.JPG,a.jpg,c.Jpeg,d e.png,empty.jpg.d,raw.CR2,shot.heic,shot.jxl,side.xmp,sub"
    "shotnote -sep / r|raw.CR2"
    "shotnote c|c.Jpeg"
    "shotnote n|"
    "shotnote sub/|sub/inner.tif"
    "shotnote -sep |"
    "shotnote -sep -|"
    "shotnote -pre |"
    "shotnote -post a|"
    "shotnote -pat |E,F,I,L,M"
    "shotnote -pat mI|mIE,mIF,mII,mIL,mIM"
    "shotnote -pat X|"
    "shotnote -pat MIELF a.jpg -s|-sep"
)

failures=0
for case in "${cases[@]}"; do
    line=${case%%|*}
    expected=${case#*|}
    actual=$(complete_line "$line" | paste -sd,)
    if [[ $actual != "$expected" ]]; then
        echo "FAIL: '$line<Tab>' offered '$actual', expected '$expected'"
        failures=$((failures + 1))
    fi
done
echo "${#cases[@]} completion cases, $failures failed"
((failures == 0))

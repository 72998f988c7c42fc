#!/usr/bin/env bash
# Installs what is missing, builds shotnote, and runs it on the sample photo. Without a desktop
# it starts a private X server for the clipboard and reads the line back from it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh build
cmake -S . -B build -DBUILD_TESTING=OFF
cmake --build build -j"$(nproc)"

photo=samples/canon-eos-40d.jpg
if [[ -z "${DISPLAY:-}" ]]; then
    exec 3< <(Xvfb -displayfd 1 -nolisten tcp -noreset 2>/dev/null)
    xvfb_pid=$!
    read -r display_number <&3
    export DISPLAY=":$display_number"
    trap 'kill $xvfb_pid 2>/dev/null' EXIT
fi

./build/shotnote "$photo"
echo "shotnote $photo put this line on the clipboard of $DISPLAY:"
xclip -o -selection clipboard
echo

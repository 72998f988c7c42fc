#!/bin/sh
# Removes what install.sh installed: the programs and their manual pages from /usr/local (or
# the folder given with --prefix) and the Quick Action from ~/Library/Services. Settings in
# ~/Library/Application Support/shotnote stay. Usage: sh remove.sh [--prefix FOLDER]
exec sh "$(dirname "$0")/install.sh" --remove "$@"

#!/bin/sh
# Removes what install.sh installed: the programs, their manual pages and their catalogues from
# /usr/local (or the folder given with --prefix) and the Quick Action from ~/Library/Services. Settings in
# ~/Library/Application Support/shotnote stay. Usage: sh remove.sh [--prefix FOLDER]
exec sh "$(dirname "$0")/install.sh" --remove "$@"

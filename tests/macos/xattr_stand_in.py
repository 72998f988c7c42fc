#!/usr/bin/env python3
"""Stands in for macOS's xattr in the tests of the archive's install command on Linux, started
under the name xattr. Every file counts as carrying the quarantine mark, as all that is unpacked
from a downloaded archive does on a Mac, until `xattr -d com.apple.quarantine PATH` takes it
off; no other attribute is there. Each call is recorded as a line of JSON, its arguments, in
the file "calls" of the folder that XATTR_STANDIN_FOLDER names, and each path whose mark was
taken off in "unmarked".

It answers the forms the install command uses, as macOS's xattr does:
  xattr -p NAME PATH   prints the value and ends with 0, or ends with 1 when there is none;
  xattr -d NAME PATH   removes it, or ends with 1 when there is none.
Anything else ends with 64."""
import json
import os
import sys

QUARANTINE = "com.apple.quarantine"
# What a browser writes: flags, time, agent and an identifier.
MARK = "0083;6789abcd;Safari;01234567-89AB-CDEF-0123-456789ABCDEF"


def main(arguments):
    folder = os.environ.get("XATTR_STANDIN_FOLDER")
    if not folder:
        print("xattr stand-in: XATTR_STANDIN_FOLDER is not set", file=sys.stderr)
        return 64
    with open(os.path.join(folder, "calls"), "a", encoding="utf-8") as calls:
        calls.write(json.dumps(arguments) + "\n")
    if len(arguments) != 3 or arguments[0] not in ("-p", "-d"):
        print(f"xattr stand-in: not a form it knows: {arguments}", file=sys.stderr)
        return 64
    option, name, path = arguments
    unmarked_file = os.path.join(folder, "unmarked")
    unmarked = set()
    if os.path.exists(unmarked_file):
        with open(unmarked_file, encoding="utf-8") as lines:
            unmarked = {line.rstrip("\n") for line in lines}
    absolute = os.path.abspath(path)
    if not os.path.lexists(path):
        print(f"xattr: No such file: {path}", file=sys.stderr)
        return 1
    if name != QUARANTINE or absolute in unmarked:
        print(f"xattr: {path}: No such xattr: {name}", file=sys.stderr)
        return 1
    if option == "-p":
        print(MARK)
    else:
        with open(unmarked_file, "a", encoding="utf-8") as lines:
            lines.write(absolute + "\n")
    return 0


sys.exit(main(sys.argv[1:]))

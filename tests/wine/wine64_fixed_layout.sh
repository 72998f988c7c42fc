#!/bin/sh
# Wine's 64-bit loader without address randomization, as every test runs Wine.
#
# Debian's Wine has no preloader, the small program with which Wine elsewhere reserves the
# address ranges that Windows programs expect, the shared user data at 0x7ffe0000 among them,
# before anything else is mapped. Without it, the kernel puts the start of the loader's heap
# anywhere in the gigabyte above the loader (at 0x7d000000), and now and then just below
# 0x7ffe0000: the process then ends at once with "failed to map the shared user data". Without
# randomization the heap starts right after the loader, far below. Every process that Wine
# starts from this one inherits the setting.
exec setarch "$(uname -m)" -R /usr/lib/wine/wine64 "$@"

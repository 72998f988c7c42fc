# What every package says of shotnote; each platform's packaging (packaging/) adds its own
# generators and files:
#   packaging/debian   the Debian package (cpack -G DEB)
#   packaging/windows  the release zip and the installer (cpack -G "ZIP;NSIS")
#   packaging/macos    the release archive, which scripts/build-macos.sh makes from the two
#                      builds it joins, so no build of its own packs anything
if(APPLE)
  return()
endif()

set(SHOTNOTE_PACKAGE_MAINTAINER "shotnote maintainers <maintainers@shotnote.invalid>"
    CACHE STRING "Maintainer named in the packages")
set(CPACK_PACKAGE_NAME shotnote)
set(CPACK_PACKAGE_CONTACT "${SHOTNOTE_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "copy the shooting data of a photo to the clipboard")
# No double quotes here: CPack does not carry them through to the control file.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "shotnote reads the Exif data of a photo through Exiv2 and puts its shooting\n"
    "data on the clipboard as one line, composed from a pattern of camera model,\n"
    "ISO speed, exposure time, focal length and f-number, for example:\n"
    " Canon EOS 40D | ISO 100 | 1/160 s | 135.0 mm | F7.1\n"
    "It reads JPEG, TIFF, PNG, WebP, HEIF, AVIF and the common raw formats, and\n"
    "is on the context menu of photos in Nemo, Dolphin, Caja, GNOME Files and\n"
    "Thunar, where it shows the line it copied, or why it copied nothing, in a\n"
    "desktop notification.")
set(CPACK_STRIP_FILES ON)

if(WIN32)
  include(packaging/windows/windows_packages.cmake)
else()
  include(packaging/debian/debian_package.cmake)
endif()

set(CPACK_SOURCE_GENERATOR TXZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git" "/build[^/]*/")

include(CPack)

# The Debian package, built with `cpack -G DEB` in a configured build folder. Its library
# dependencies are worked out by dpkg-shlibdeps (packages dpkg-dev and file) from the linked
# program.
set(SHOTNOTE_PACKAGE_MAINTAINER "shotnote maintainers <maintainers@shotnote.invalid>"
    CACHE STRING "Maintainer named in the Debian package")

# On Windows a zip, shotnote-<version>-win64.zip, built with `cpack -G ZIP`, and the per-user
# installer shotnote-<version>-win64-setup.exe, built with `cpack -G NSIS` (makensis, Debian
# package nsis) from cmake/NSIS.template.in.
if(WIN32)
  set(CPACK_GENERATOR ZIP NSIS)
  set(CPACK_PACKAGE_VENDOR "shotnote maintainers")
  set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
  set(CPACK_MODULE_PATH ${PROJECT_SOURCE_DIR}/cmake)
  set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/package_file_names.cmake)
else()
  set(CPACK_GENERATOR DEB)
endif()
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
    "is offered under Open With for photos in file managers, where it shows the\n"
    "line it copied, or why it copied nothing, in a desktop notification.")
if(NOT WIN32)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
endif()
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# On Wayland the line goes through wl-copy; on X11 the program needs nothing beyond libxcb.
# The notifications of the Open With entry (shotnote-notify) are sent with gdbus, over the
# session bus, to the desktop's notification server; without them the copy still works.
string(CONCAT CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "wl-clipboard, libglib2.0-bin, "
    "default-dbus-session-bus | dbus-session-bus, notification-daemon")

set(CPACK_SOURCE_GENERATOR TXZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git" "/build[^/]*/")

include(CPack)

# On macOS no build makes the release archive: it holds one program for both of the Mac's
# processors, which scripts/build-macos.sh joins from two builds and packages with
# packaging/macos/make-archive.sh.
if(APPLE)
  return()
endif()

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

# A package is built for one Debian release, whose Exiv2 it depends on; its version says which
# (1.0.0-1~deb12, 1.0.0-1~deb13), so that the packages of two releases are never mixed up, and
# the one of a newer release replaces that of an older on upgrade.
cmake_host_system_information(RESULT SHOTNOTE_HOST_ID QUERY DISTRIB_ID)
cmake_host_system_information(RESULT SHOTNOTE_HOST_VERSION_ID QUERY DISTRIB_VERSION_ID)
cmake_host_system_information(RESULT SHOTNOTE_HOST_CODENAME QUERY DISTRIB_VERSION_CODENAME)
if(SHOTNOTE_HOST_ID STREQUAL "debian" AND SHOTNOTE_HOST_VERSION_ID AND SHOTNOTE_HOST_CODENAME)
  set(release "1~deb${SHOTNOTE_HOST_VERSION_ID}")
  set(distribution "${SHOTNOTE_HOST_CODENAME}")
  set(release_name "Debian ${SHOTNOTE_HOST_VERSION_ID} (${SHOTNOTE_HOST_CODENAME})")
else()
  set(release 1)
  set(distribution unstable)
  set(release_name "Debian")
endif()
set(SHOTNOTE_PACKAGE_RELEASE "${release}" CACHE STRING
    "Debian revision of the package's version, naming the release it is built for")
set(SHOTNOTE_PACKAGE_DISTRIBUTION "${distribution}" CACHE STRING
    "Distribution named in the package's changelog")
set(SHOTNOTE_PACKAGE_RELEASE_NAME "${release_name}" CACHE STRING
    "Release the package is built for, as its changelog names it")
set(SHOTNOTE_PACKAGE_VERSION "${PROJECT_VERSION}-${SHOTNOTE_PACKAGE_RELEASE}")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE "${SHOTNOTE_PACKAGE_RELEASE}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# On Wayland the line goes through wl-copy, and the program loads libwayland-client at run time
# to ask the compositor which route to take (wl-clipboard brings it too); on X11 the program
# needs nothing beyond libxcb. The notifications of the Open With entry (shotnote-notify) are
# sent with gdbus, over the session bus, to the desktop's notification server; without them the
# copy still works.
string(CONCAT CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "wl-clipboard, libwayland-client0, libglib2.0-bin, "
    "default-dbus-session-bus | dbus-session-bus, notification-daemon")

# The package's own changelog (changelog.Debian.gz, compressed as Debian policy asks, without a
# time stamp), lintian's overrides (doc/lintian-overrides) and the finishing of the staged
# files: cmake/deb_staging.cmake.
if(NOT WIN32)
  configure_file(doc/changelog.Debian.in changelog.Debian @ONLY)
  set(SHOTNOTE_DEBIAN_CHANGELOG ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian.gz)
  add_custom_command(
    OUTPUT ${SHOTNOTE_DEBIAN_CHANGELOG}
    COMMAND ${GZIP_EXECUTABLE} -9 -n -c ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian
            > ${SHOTNOTE_DEBIAN_CHANGELOG}
    DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian
    COMMENT "Compressing the package's changelog")
  add_custom_target(debian_changelog ALL DEPENDS ${SHOTNOTE_DEBIAN_CHANGELOG})
  set(CPACK_SHOTNOTE_DEBIAN_CHANGELOG ${SHOTNOTE_DEBIAN_CHANGELOG})
  set(CPACK_SHOTNOTE_STRIP ${CMAKE_STRIP})
  set(CPACK_SHOTNOTE_LINTIAN_OVERRIDES ${PROJECT_SOURCE_DIR}/doc/lintian-overrides)
  set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/deb_staging.cmake)
endif()

set(CPACK_SOURCE_GENERATOR TXZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git" "/build[^/]*/")

include(CPack)

# The Debian package, built with `cpack -G DEB` in a configured build folder (included by
# cmake/packaging.cmake). Its library dependencies are worked out by dpkg-shlibdeps (packages
# dpkg-dev and file) from the linked programs.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

# A package is built for one Debian release, whose Exiv2 it depends on; its version says which
# (1.1.0-1~deb12, 1.1.0-1~deb13), so that the packages of two releases are never mixed up, and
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
# On Wayland the program loads libwayland-client at run time and sets the clipboard through the
# compositor's data-control protocol itself; wl-clipboard is needed only where the compositor
# offers none (GNOME, Weston) and there is no Xwayland. On X11 the program needs nothing beyond
# libxcb. The notifications of the file managers' items (shotnote-notify) are sent over the
# session bus through sd-bus (libsystemd0, which dpkg-shlibdeps adds to Depends) to the desktop's
# notification server; without a bus or a server the copy still works.
# shotnote-thunar-action, which adds the Thunar action to a user's own settings, is a Python
# script. The other file managers' items are read by the file manager itself, Caja's and
# Nautilus's through their Python extension interfaces (python3-caja, python3-nautilus), which
# are suggested: each brings its file manager with it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "python3")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "python3-caja, python3-nautilus")
string(CONCAT CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "wl-clipboard, libwayland-client0, "
    "default-dbus-session-bus | dbus-session-bus, notification-daemon")

# The package's own changelog (changelog.Debian.gz, compressed as Debian policy asks, without a
# time stamp), lintian's overrides (lintian-overrides) and the finishing of the staged files
# (deb_staging.cmake).
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.Debian.in changelog.Debian @ONLY)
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
set(CPACK_SHOTNOTE_LINTIAN_OVERRIDES ${CMAKE_CURRENT_LIST_DIR}/lintian-overrides)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/deb_staging.cmake)


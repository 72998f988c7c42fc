# Which files of the platform layer (src/platform) and of shotnote-notify's notification
# (src/notify) each platform builds, and what they link: the one place that chooses.
#
#   SHOTNOTE_PLATFORM_SOURCES       the clipboard and console layer of the platform built for
#   SHOTNOTE_PLATFORM_LIBS          what that layer links
#   SHOTNOTE_MACOS_PLATFORM_SOURCES the macOS layer, which the tests also build on Linux with a
#                                   stand-in for pbcopy (tests/macos)
#   SHOTNOTE_NOTIFY_SOURCES         shotnote-notify's notification, run limit, settings file and
#                                   translations
#   SHOTNOTE_NOTIFY_INCLUDES        the folders of their headers beyond src and src/platform
#   SHOTNOTE_NOTIFY_LIMITED_SOURCES those of them that take a limit from src/short_limits.h
#   SHOTNOTE_NOTIFY_LIBS            what they link
#   SHOTNOTE_NOTIFY_MAIN            shotnote-notify's main: on Windows, the one that gathers the
#                                   processes that Explorer starts for a selection
#   SHOTNOTE_MACOS_NOTIFY_SOURCES   the macOS notification (through osascript), settings file
#                                   and translations, which the tests also build on Linux with
#                                   stand-ins for osascript and CoreFoundation (tests/macos)

# shotnote's own reader of message catalogues, where the C library has no gettext: the
# platform's file of catalogue/user_languages.h names the user's languages.
set(catalogue_sources
  src/platform/catalogue/plural_rule.cpp
  src/platform/catalogue/message_catalogue.cpp
  src/platform/catalogue/catalogue_languages.cpp
  src/platform/catalogue/catalogue_translation.cpp)

# What POSIX systems share: the console, the deadline of a read, and starting and waiting for a
# program.
set(posix_sources
  src/platform/posix/console_posix.cpp
  src/platform/posix/deadline_posix.cpp
  src/platform/posix/spawned_program.cpp
  src/platform/posix/copy_command.cpp)

# The macOS layers. The translations are looked up by shotnote's own reader, in the user's
# preferred languages from CoreFoundation (a program started from Finder has no LANG).
set(SHOTNOTE_MACOS_PLATFORM_SOURCES ${posix_sources}
  src/platform/pending_clipboard_text.cpp
  src/platform/posix/anonymous_file_posix.cpp
  src/platform/macos/clipboard_macos.cpp)
set(SHOTNOTE_MACOS_NOTIFY_SOURCES
  src/notify/notification_macos.cpp
  src/notify/settings_location_macos.cpp
  ${catalogue_sources}
  src/platform/macos/user_languages_macos.cpp)

if(WIN32)
  set(SHOTNOTE_PLATFORM_SOURCES
    src/platform/windows/clipboard_win.cpp
    src/platform/windows/console_win.cpp
    src/platform/windows/deadline_win.cpp)
  set(SHOTNOTE_PLATFORM_LIBS user32 kernel32)
  set(SHOTNOTE_NOTIFY_SOURCES src/notify/notification_win.cpp
    src/notify/explorer_selection_win.cpp
    ${catalogue_sources}
    src/platform/windows/user_languages_win.cpp)
  set(SHOTNOTE_NOTIFY_INCLUDES src/platform/catalogue)
  set(SHOTNOTE_NOTIFY_LIMITED_SOURCES src/notify/notification_win.cpp)
  set(SHOTNOTE_NOTIFY_MAIN src/notify/notify_main_win.cpp)
  set(SHOTNOTE_NOTIFY_LIBS shell32 user32)
elseif(APPLE)
  set(SHOTNOTE_PLATFORM_SOURCES ${SHOTNOTE_MACOS_PLATFORM_SOURCES})
  set(SHOTNOTE_PLATFORM_LIBS)
  set(SHOTNOTE_NOTIFY_SOURCES ${SHOTNOTE_MACOS_NOTIFY_SOURCES})
  set(SHOTNOTE_NOTIFY_INCLUDES src/platform/catalogue)
  set(SHOTNOTE_NOTIFY_LIMITED_SOURCES)
  set(SHOTNOTE_NOTIFY_LIBS)
  set(SHOTNOTE_NOTIFY_MAIN src/notify/notify_main.cpp)
else()
  pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)
  # To speak to a Wayland compositor: only the library's headers are used here, the library is
  # loaded at run time (src/platform/wayland).
  pkg_check_modules(WAYLAND_CLIENT REQUIRED IMPORTED_TARGET wayland-client)
  include(cmake/wayland_protocols.cmake)
  set(SHOTNOTE_PLATFORM_SOURCES ${posix_sources}
    src/platform/pending_clipboard_text.cpp
    src/platform/clipboard_text_types.cpp
    src/platform/posix/detached_process.cpp
    src/platform/linux/anonymous_file_linux.cpp
    src/platform/linux/clipboard_linux.cpp
    src/platform/wayland/wayland_library.cpp
    src/platform/wayland/wayland_globals.cpp
    src/platform/wayland/wayland_data_control.cpp
    ${SHOTNOTE_WAYLAND_PROTOCOL_SOURCES}
    src/platform/x11/x11_atoms.cpp
    src/platform/x11/x11_clipboard.cpp
    src/platform/x11/x11_conversions.cpp
    src/platform/x11/x11_deadline.cpp
    src/platform/x11/x11_holder.cpp
    src/platform/x11/x11_selection.cpp)
  # The loader looks each symbol up in the libraries in the order of the program's NEEDED
  # entries, and most lookups are libexiv2's, of symbols of the C++ and C libraries. Named right
  # after Exiv2, those two come before libxcb, and no lookup passes through libxcb first: about
  # 110,000 fewer instructions a run (doc/development/measurements.md).
  set(SHOTNOTE_PLATFORM_LIBS stdc++ c PkgConfig::XCB ${CMAKE_DL_LIBS})
  set(SHOTNOTE_NOTIFY_SOURCES
    src/notify/notification_freedesktop.cpp
    src/notify/notification_id_file.cpp
    src/notify/notification_watch.cpp
    src/platform/linux/translation_linux.cpp)
  set(SHOTNOTE_NOTIFY_LIMITED_SOURCES src/notify/notification_freedesktop.cpp)
  # The notification goes to the server through sd-bus; only shotnote-notify links it.
  pkg_check_modules(SYSTEMD REQUIRED IMPORTED_TARGET libsystemd)
  set(SHOTNOTE_NOTIFY_LIBS PkgConfig::SYSTEMD)
  set(SHOTNOTE_NOTIFY_MAIN src/notify/notify_main.cpp)
endif()

# Where shotnote-notify's settings file lives (src/notify/notify_settings.h); on macOS, among
# SHOTNOTE_MACOS_NOTIFY_SOURCES.
if(WIN32)
  list(APPEND SHOTNOTE_NOTIFY_SOURCES src/notify/settings_location_win.cpp)
elseif(NOT APPLE)
  list(APPEND SHOTNOTE_NOTIFY_SOURCES src/notify/settings_location_xdg.cpp)
endif()

# Installs shotnote the way a command-line tool is expected on a freedesktop system: the
# program, its manual page, its bash completion and the desktop entry that offers it under
# "Open With" in file managers, with shotnote-notify, the program that entry runs. Every
# destination is relative, so it follows the install prefix whether it is set when configuring
# or by `cmake --install --prefix`.
include(GNUInstallDirs)

# On macOS, the program and its manual page, below the prefix (/usr/local unless given).
if(APPLE)
  install(TARGETS shotnote RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES doc/shotnote.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  return()
endif()

install(TARGETS shotnote RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# bash-completion names its folder as an absolute path below its own datadir (/usr/share);
# asking with datadir set to ours, which is relative, gives the same folder below our prefix.
function(shotnote_bash_completions_dir result)
  set(PKG_CONFIG_ARGN ${PKG_CONFIG_ARGN} "--define-variable=datadir=${CMAKE_INSTALL_DATADIR}")
  pkg_get_variable(completionsdir bash-completion completionsdir)
  if(NOT completionsdir OR IS_ABSOLUTE "${completionsdir}")
    set(completionsdir "${CMAKE_INSTALL_DATADIR}/bash-completion/completions")
  endif()
  set(${result} "${completionsdir}" PARENT_SCOPE)
endfunction()
shotnote_bash_completions_dir(SHOTNOTE_BASH_COMPLETIONS_DIR)

# The program of the desktop entry, built where freedesktop notifications exist.
if(TARGET shotnote-notify)
  install(TARGETS shotnote-notify RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # The examples of its settings file, to copy to ~/.config/shotnote/notify.conf, come with
  # the translations (cmake/translations.cmake).

  # "Copy shooting data" on the context menu of photos in the file managers that read such
  # items from a system folder: Dolphin's service menu, Nemo's action, Caja's file-manager
  # action (caja-actions) and a Nautilus extension (nautilus-python). Each offers it for the
  # photo types of the desktop entry, read from there so that the list is written once.
  file(STRINGS packaging/linux/shotnote.desktop mime_type_line REGEX "^MimeType=")
  string(REGEX REPLACE "^MimeType=" "" SHOTNOTE_PHOTO_MIME_TYPES "${mime_type_line}")
  # file(STRINGS) keeps the line one list element by escaping its semicolons.
  string(REPLACE "\\;" ";" SHOTNOTE_PHOTO_MIME_TYPES "${SHOTNOTE_PHOTO_MIME_TYPES}")
  # The desktop-format ones get their translated keys at build time (cmake/translations.cmake):
  # Name and Comment, and Caja's Tooltip; the Nautilus extension looks its texts up in the
  # catalogues when Nautilus asks for its items.
  set(file_manager_items
    "dolphin/shotnote.desktop|${CMAKE_INSTALL_DATADIR}/kio/servicemenus|"
    "nemo/shotnote.nemo_action|${CMAKE_INSTALL_DATADIR}/nemo/actions|"
    "caja/shotnote.desktop|${CMAKE_INSTALL_DATADIR}/file-manager/actions|Tooltip"
    "nautilus/shotnote.py|${CMAKE_INSTALL_DATADIR}/nautilus-python/extensions")
  file(RELATIVE_PATH SHOTNOTE_CATALOGUES_FROM_NAUTILUS_EXTENSIONS
       ${CMAKE_INSTALL_FULL_DATADIR}/nautilus-python/extensions ${CMAKE_INSTALL_FULL_LOCALEDIR})
  set(translated_items)
  foreach(item IN LISTS file_manager_items)
    string(REPLACE "|" ";" item "${item}")
    list(GET item 0 file)
    list(GET item 1 destination)
    set(built ${CMAKE_CURRENT_BINARY_DIR}/file-managers/${file})
    if(file MATCHES "\\.py$")
      configure_file(packaging/linux/file-managers/${file}.in ${built} @ONLY)
    else()
      list(SUBLIST item 2 -1 keys)
      configure_file(packaging/linux/file-managers/${file}.in ${built}.untranslated @ONLY)
      shotnote_translated_desktop_file(${built}.untranslated ${built} ${keys})
      list(APPEND translated_items ${built})
    endif()
    install(FILES ${built} DESTINATION ${destination})
  endforeach()
  # Thunar reads custom actions only from each user's own uca.xml: the command that a user runs
  # to add the action there, or to remove it, with the action's texts in every language.
  install(PROGRAMS packaging/linux/file-managers/thunar/shotnote-thunar-action
          DESTINATION ${CMAKE_INSTALL_BINDIR})
  set(thunar_texts ${CMAKE_CURRENT_BINARY_DIR}/file-managers/thunar/shotnote.uca.xml)
  shotnote_translated_xml_file(
    ${PROJECT_SOURCE_DIR}/packaging/linux/file-managers/thunar/shotnote.uca.xml.in ${thunar_texts})
  install(FILES ${thunar_texts} DESTINATION ${CMAKE_INSTALL_DATADIR}/shotnote)
  # The desktop entry, translated as the file managers' items are.
  set(desktop_entry ${CMAKE_CURRENT_BINARY_DIR}/shotnote.desktop)
  shotnote_translated_desktop_file(${PROJECT_SOURCE_DIR}/packaging/linux/shotnote.desktop
                                   ${desktop_entry})
  add_custom_target(translated_files ALL DEPENDS ${translated_items} ${thunar_texts}
                                                 ${desktop_entry})
  set(SHOTNOTE_MAN_PAGE_NAMES shotnote shotnote-notify shotnote-thunar-action)
else()
  set(SHOTNOTE_MAN_PAGE_NAMES shotnote)
endif()

# Manual pages are installed compressed, as Debian policy asks; -n keeps the archive free of
# the build time, so rebuilding gives the same bytes.
find_program(GZIP_EXECUTABLE gzip REQUIRED)
set(SHOTNOTE_MAN_PAGES)
foreach(name IN LISTS SHOTNOTE_MAN_PAGE_NAMES)
  set(page ${CMAKE_CURRENT_BINARY_DIR}/${name}.1.gz)
  add_custom_command(
    OUTPUT ${page}
    COMMAND ${GZIP_EXECUTABLE} -9 -n -c ${PROJECT_SOURCE_DIR}/doc/${name}.1 > ${page}
    DEPENDS ${PROJECT_SOURCE_DIR}/doc/${name}.1
    COMMENT "Compressing the manual page ${name}(1)")
  list(APPEND SHOTNOTE_MAN_PAGES ${page})
endforeach()
add_custom_target(man_page ALL DEPENDS ${SHOTNOTE_MAN_PAGES})

install(FILES ${SHOTNOTE_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES packaging/linux/shotnote.bash-completion DESTINATION ${SHOTNOTE_BASH_COMPLETIONS_DIR}
  RENAME shotnote)
if(TARGET shotnote-notify)
  install(FILES ${desktop_entry} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
endif()
# The licence, in the machine-readable form that Debian keeps as /usr/share/doc/PACKAGE/copyright.
install(FILES packaging/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The project's changelog, compressed under the name Debian gives a project's own changelog.
set(SHOTNOTE_CHANGELOG ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
add_custom_command(
  OUTPUT ${SHOTNOTE_CHANGELOG}
  COMMAND ${GZIP_EXECUTABLE} -9 -n -c ${PROJECT_SOURCE_DIR}/CHANGELOG.md > ${SHOTNOTE_CHANGELOG}
  DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md
  COMMENT "Compressing the changelog")
add_custom_target(changelog ALL DEPENDS ${SHOTNOTE_CHANGELOG})
install(FILES ${SHOTNOTE_CHANGELOG} DESTINATION ${CMAKE_INSTALL_DOCDIR})

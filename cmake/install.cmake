# Installs shotnote the way a command-line tool is expected on a freedesktop system: the
# program, its manual page and its bash completion, and shotnote-notify with the desktop entry
# that names it and the items of file managers' context menus that run it. Every destination is
# relative, so it follows the install prefix whether it is set when configuring or by
# `cmake --install --prefix`.
include(GNUInstallDirs)

# On macOS, the programs and their manual pages, below the prefix (/usr/local unless given).
# The release archive's own install command puts the Quick Action into the user's Services
# (packaging/macos).
if(APPLE)
  install(TARGETS shotnote shotnote-notify RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES doc/shotnote.1 doc/shotnote-notify.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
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
  # items from a system folder: Dolphin's service menu, Nemo's action, and an extension of
  # Nautilus (nautilus-python) and of Caja (python-caja). Each offers it for the photo types
  # that shotnote reads, listed here once. The desktop entry names none of them: a type it
  # named would make it a candidate for the program that opens such photos on a double-click.
  string(CONCAT SHOTNOTE_PHOTO_MIME_TYPES
    "image/jpeg;image/tiff;image/png;image/webp;image/jp2;image/jxl;image/heif;image/heic;"
    "image/avif;image/vnd.adobe.photoshop;image/x-canon-cr2;image/x-canon-cr3;"
    "image/x-canon-crw;image/x-adobe-dng;image/x-nikon-nef;image/x-pentax-pef;"
    "image/x-sony-arw;image/x-sony-sr2;image/x-samsung-srw;image/x-olympus-orf;"
    "image/x-panasonic-rw2;image/x-minolta-mrw;image/x-fuji-raf;")
  # Dolphin's and Nemo's get their translated keys, Name and Comment, at build time
  # (cmake/translations.cmake); the extensions look their texts up in the catalogues when the
  # file manager asks for its items.
  set(translated_items)
  foreach(item "dolphin/shotnote.desktop|${CMAKE_INSTALL_DATADIR}/kio/servicemenus"
               "nemo/shotnote.nemo_action|${CMAKE_INSTALL_DATADIR}/nemo/actions")
    string(REPLACE "|" ";" item "${item}")
    list(GET item 0 file)
    list(GET item 1 destination)
    set(built ${CMAKE_CURRENT_BINARY_DIR}/file-managers/${file})
    configure_file(packaging/linux/file-managers/${file}.in ${built}.untranslated @ONLY)
    shotnote_translated_desktop_file(${built}.untranslated ${built})
    list(APPEND translated_items ${built})
    install(FILES ${built} DESTINATION ${destination})
  endforeach()
  # One extension for both, which differ in the name of their module and of their folder.
  # python-caja reads the system's extensions from its own prefix's folder alone
  # (/usr/share/caja-python/extensions), and each user's from ~/.local/share.
  foreach(SHOTNOTE_FILE_MANAGER_NAME "Nautilus (GNOME Files)" "Caja")
    if(SHOTNOTE_FILE_MANAGER_NAME STREQUAL "Caja")
      set(SHOTNOTE_FILE_MANAGER_MODULE Caja)
      set(SHOTNOTE_FILE_MANAGER_EXTENSION python-caja)
      set(extensions_folder caja-python/extensions)
    else()
      set(SHOTNOTE_FILE_MANAGER_MODULE Nautilus)
      set(SHOTNOTE_FILE_MANAGER_EXTENSION nautilus-python)
      set(extensions_folder nautilus-python/extensions)
    endif()
    string(TOLOWER ${SHOTNOTE_FILE_MANAGER_MODULE} file_manager)
    file(RELATIVE_PATH SHOTNOTE_CATALOGUES_FROM_EXTENSIONS
         ${CMAKE_INSTALL_FULL_DATADIR}/${extensions_folder} ${CMAKE_INSTALL_FULL_LOCALEDIR})
    set(extension ${CMAKE_CURRENT_BINARY_DIR}/file-managers/${file_manager}/shotnote.py)
    configure_file(packaging/linux/file-managers/nautilus-caja/shotnote.py.in ${extension} @ONLY)
    install(FILES ${extension} DESTINATION ${CMAKE_INSTALL_DATADIR}/${extensions_folder})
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
# Its icon, which the entry and the notifications name, in the freedesktop icon theme.
install(FILES ${SHOTNOTE_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size IN LISTS SHOTNOTE_ICON_SIZES)
  install(FILES ${SHOTNOTE_ICON_FOLDER}/hicolor/${size}x${size}/apps/shotnote.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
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

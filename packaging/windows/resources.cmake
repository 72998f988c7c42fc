# What Windows reads from each program file itself: the version resource that its Properties
# dialog shows (name, version, description), shotnote's icon (cmake/icons.cmake), and the
# application manifest (the Windows releases it was made for, UTF-8 as the process code page,
# paths beyond MAX_PATH); and shotnote-notify's names in Explorer in every language.
enable_language(RC)

set(SHOTNOTE_WINDOWS_PACKAGING ${CMAKE_CURRENT_LIST_DIR})
set(SHOTNOTE_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/shotnote.manifest)
configure_file(${SHOTNOTE_WINDOWS_PACKAGING}/shotnote.manifest.in ${SHOTNOTE_MANIFEST} @ONLY)

# shotnote_windows_resources(TARGET DESCRIPTION), the program's file named by the target's
# OUTPUT_NAME where it has one.
function(shotnote_windows_resources target description)
  get_target_property(SHOTNOTE_PROGRAM ${target} OUTPUT_NAME)
  if(NOT SHOTNOTE_PROGRAM)
    set(SHOTNOTE_PROGRAM ${target})
  endif()
  set(SHOTNOTE_PROGRAM_DESCRIPTION "${description}")
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  configure_file(${SHOTNOTE_WINDOWS_PACKAGING}/shotnote.rc.in ${script} @ONLY)
  target_sources(${target} PRIVATE ${script})
  set_property(SOURCE ${script} APPEND PROPERTY OBJECT_DEPENDS ${SHOTNOTE_WINDOWS_ICON})
  add_dependencies(${target} icons)

  # The Microsoft linker writes a manifest of its own and merges the ones listed as sources
  # into it (ours states the execution level, which the linker would state a second time); for
  # other linkers the resource script embeds ours.
  if(MSVC)
    target_sources(${target} PRIVATE ${SHOTNOTE_MANIFEST})
    target_link_options(${target} PRIVATE /MANIFESTUAC:NO)
  else()
    set_property(SOURCE ${script} APPEND PROPERTY OBJECT_DEPENDS ${SHOTNOTE_MANIFEST})
    set_property(SOURCE ${script} APPEND PROPERTY COMPILE_DEFINITIONS SHOTNOTE_EMBED_MANIFEST)
  endif()
endfunction()

shotnote_windows_resources(shotnote "${PROJECT_DESCRIPTION}")
set(notify_description
  "Copies the shooting data of a photo to the clipboard and shows it in a notification")
shotnote_windows_resources(shotnote-notify "${notify_description}")
# The tests' copies, which must run as the programs that ship do (their code page above all).
if(TARGET shotnote-short-limits)
  shotnote_windows_resources(shotnote-short-limits "${PROJECT_DESCRIPTION}")
  shotnote_windows_resources(shotnote-notify-short-limits "${notify_description}")
endif()

# The names that Explorer shows for the verb, the Send to entry and the Start-menu entry, as a
# string table of shotnote-notify.exe in every language, and the setup program's languages,
# both from the catalogues (windows_languages.py).
set(SHOTNOTE_SHELL_NAMES ${CMAKE_CURRENT_BINARY_DIR}/shell_names.rc)
set(SHOTNOTE_NSIS_LANGUAGES ${CMAKE_CURRENT_BINARY_DIR}/nsis_languages.nsh)
add_custom_command(
  OUTPUT ${SHOTNOTE_SHELL_NAMES} ${SHOTNOTE_NSIS_LANGUAGES}
  COMMAND ${Python3_EXECUTABLE} ${SHOTNOTE_WINDOWS_PACKAGING}/windows_languages.py
          ${CMAKE_BINARY_DIR}/locale ${SHOTNOTE_SHELL_NAMES} ${SHOTNOTE_NSIS_LANGUAGES}
          ${SHOTNOTE_LANGUAGES}
  DEPENDS ${SHOTNOTE_WINDOWS_PACKAGING}/windows_languages.py ${SHOTNOTE_CATALOGUES}
  COMMENT "Writing the names in Explorer and the setup program's languages")
target_sources(shotnote-notify PRIVATE ${SHOTNOTE_SHELL_NAMES})

# Run by cpack -G DEB on the installed files before they are packed: finishes them the way
# Debian's own package tools (dh_strip, dh_installchangelogs) do.
#  - The programs, already stripped of their symbols, also lose the compiler's version notes
#    (.comment, .note), which only make them bigger.
#  - The package's own changelog, whose top entry names the package's version, goes beside the
#    project's changelog.
#  - lintian's overrides, each with its reason, where lintian looks for them.
set(staged "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
file(GLOB programs LIST_DIRECTORIES false "${staged}/bin/*")
if(NOT programs)
  message(FATAL_ERROR "No programs below ${staged}/bin")
endif()
foreach(program IN LISTS programs)
  # Only the built programs are ELF files; shotnote-thunar-action is a Python script.
  file(READ "${program}" magic LIMIT 4 HEX)
  if(NOT magic STREQUAL "7f454c46")
    continue()
  endif()
  execute_process(
    COMMAND "${CPACK_SHOTNOTE_STRIP}" --remove-section=.comment --remove-section=.note "${program}"
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
file(COPY "${CPACK_SHOTNOTE_DEBIAN_CHANGELOG}" DESTINATION "${staged}/share/doc/shotnote"
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(COPY "${CPACK_SHOTNOTE_LINTIAN_OVERRIDES}" DESTINATION "${staged}/share/lintian/overrides"
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(RENAME "${staged}/share/lintian/overrides/lintian-overrides"
  "${staged}/share/lintian/overrides/shotnote")

# What Windows reads from the program file itself: the version resource that its Properties
# dialog shows (name, version, description), and the application manifest (the Windows
# releases it was made for, UTF-8 as the process code page, paths beyond MAX_PATH).
enable_language(RC)

set(SHOTNOTE_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/shotnote.manifest)
configure_file(${PROJECT_SOURCE_DIR}/windows/shotnote.manifest.in ${SHOTNOTE_MANIFEST} @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/windows/shotnote.rc.in
  ${CMAKE_CURRENT_BINARY_DIR}/shotnote.rc @ONLY)
target_sources(shotnote PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/shotnote.rc)

# The Microsoft linker writes a manifest of its own and merges the ones listed as sources into
# it (ours states the execution level, which the linker would state a second time); for other
# linkers the resource script embeds ours.
if(MSVC)
  target_sources(shotnote PRIVATE ${SHOTNOTE_MANIFEST})
  target_link_options(shotnote PRIVATE /MANIFESTUAC:NO)
else()
  set_property(SOURCE ${CMAKE_CURRENT_BINARY_DIR}/shotnote.rc APPEND PROPERTY
    OBJECT_DEPENDS ${SHOTNOTE_MANIFEST})
  set_property(SOURCE ${CMAKE_CURRENT_BINARY_DIR}/shotnote.rc APPEND PROPERTY
    COMPILE_DEFINITIONS SHOTNOTE_EMBED_MANIFEST)
endif()

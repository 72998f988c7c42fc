# The release zip, shotnote-<version>-win64.zip (cpack -G ZIP), and the per-user installer,
# shotnote-<version>-win64-setup.exe (cpack -G NSIS, with makensis from Debian's nsis package,
# from NSIS.template.in here). Included by cmake/packaging.cmake.

# Both hold one folder: the program, shotnote-notify (the windowless program of Explorer's verb
# and "Send to") and shotnote-path (which the installer runs to edit the user's PATH), with the
# README, the licence and the changelog beside them, and the README's pages in doc/, so that its
# links lead somewhere there too.
install(TARGETS shotnote shotnote-notify shotnote-path RUNTIME DESTINATION .)
install(FILES README.md LICENSE CHANGELOG.md DESTINATION .)
file(GLOB SHOTNOTE_DOC_PAGES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/doc/*.md)
install(FILES ${SHOTNOTE_DOC_PAGES} ${PROJECT_SOURCE_DIR}/doc/notification.png DESTINATION doc)

set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_PACKAGE_VENDOR "shotnote maintainers")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
# CPack takes the installer's script from NSIS.template.in in its module path.
set(CPACK_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/package_file_names.cmake)

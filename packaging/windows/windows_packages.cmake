# The release zip, shotnote-<version>-win64.zip (cpack -G ZIP), and the per-user installer,
# shotnote-<version>-win64-setup.exe (cpack -G NSIS, with makensis from Debian's nsis package,
# from NSIS.template.in here). Included by cmake/packaging.cmake.

# Both hold one folder: the program, shotnote-notify (the windowless program of Explorer's verb
# and "Send to") and shotnote-path (which the installer runs to edit the user's PATH), with the
# read-me for Windows users beside them, plain text with CR LF line ends as Notepad shows it
# (README.txt here), the licence and the changelog. The README and the pages of doc/ stay out:
# they begin with Linux, and their links lead to files that the folder does not hold.
install(TARGETS shotnote shotnote-notify shotnote-path RUNTIME DESTINATION .)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/README.txt ${PROJECT_SOURCE_DIR}/LICENSE
              ${PROJECT_SOURCE_DIR}/CHANGELOG.md DESTINATION .)
# The examples of shotnote-notify's settings file in each language (cmake/translations.cmake),
# one of which the installer also copies to %APPDATA%\shotnote\notify.conf where the user has
# none; and the catalogues of the notifications' texts, in the folder locale.

set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_PACKAGE_VENDOR "shotnote maintainers")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
# The setup program and its uninstaller show shotnote's icon (cmake/icons.cmake).
set(CPACK_NSIS_MUI_ICON ${SHOTNOTE_WINDOWS_ICON})
# CPack takes the installer's script from NSIS.template.in in its module path.
set(CPACK_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})
# Its languages, written with the names in Explorer (resources.cmake).
set(CPACK_SHOTNOTE_NSIS_LANGUAGES ${SHOTNOTE_NSIS_LANGUAGES})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/package_file_names.cmake)

# Read by cpack for each generator (CPACK_PROJECT_CONFIG_FILE): the installer is named as a
# setup program beside the zip of the same version.
if(CPACK_GENERATOR STREQUAL "NSIS")
  set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_FILE_NAME}-setup")
endif()

# shotnote's translations, kept as GNU gettext keeps them (po/, see
# doc/development/translations.md): the template shotnote.pot, one <language>.po per language of
# po/LINGUAS, and from them, at build time:
#   - the compiled catalogues, locale/<language>/LC_MESSAGES/shotnote.mo in the build folder, and
#     installed where each platform's program looks for them: share/locale below the prefix on
#     Linux and macOS, a folder "locale" beside the programs on Windows;
#   - the translated keys of the desktop-format files (shotnote_translated_desktop_file) and of
#     XML files (shotnote_translated_xml_file), which are never written by hand;
#   - the example of shotnote-notify's settings file in each language, examples/notify.conf
#     (English) and examples/<language>/notify.conf, from packaging/common/notify_conf.py.
# The targets update-pot (the template extracted anew from the sources that po/POTFILES lists)
# and update-po (the template, then every language's file merged with it) are for translators
# and developers; the build itself changes nothing in po/.
find_program(SHOTNOTE_MSGFMT msgfmt REQUIRED)
find_program(SHOTNOTE_MSGMERGE msgmerge REQUIRED)
find_program(SHOTNOTE_XGETTEXT xgettext REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(SHOTNOTE_PO_DIR ${PROJECT_SOURCE_DIR}/po)
file(STRINGS ${SHOTNOTE_PO_DIR}/LINGUAS SHOTNOTE_LANGUAGES REGEX "^[^#]")
list(TRANSFORM SHOTNOTE_LANGUAGES STRIP)
set(SHOTNOTE_PO_FILES ${SHOTNOTE_LANGUAGES})
list(TRANSFORM SHOTNOTE_PO_FILES PREPEND ${SHOTNOTE_PO_DIR}/)
list(TRANSFORM SHOTNOTE_PO_FILES APPEND .po)
# What every file made from the translations is made again after.
set(SHOTNOTE_TRANSLATION_SOURCES ${SHOTNOTE_PO_FILES} ${SHOTNOTE_PO_DIR}/LINGUAS)

# Where the installed programs find the catalogues (src/platform/translation_platform.h), and
# where the examples go: on Windows beside the programs; elsewhere below the prefix, as the
# Debian package and macOS's install.sh lay them out (share/locale beside bin).
if(WIN32)
  set(SHOTNOTE_CATALOGUE_DESTINATION locale)
  set(SHOTNOTE_EXAMPLES_DESTINATION examples)
else()
  include(GNUInstallDirs)
  set(SHOTNOTE_CATALOGUE_DESTINATION ${CMAKE_INSTALL_LOCALEDIR})
  set(SHOTNOTE_EXAMPLES_DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
  # Relative to the program's own folder, so that a tree installed under another prefix than
  # the configured one (cmake --install --prefix) finds its own catalogues.
  file(RELATIVE_PATH catalogues_from_program ${CMAKE_INSTALL_FULL_BINDIR}
       ${CMAKE_INSTALL_FULL_LOCALEDIR})
  set_property(SOURCE src/platform/linux/translation_linux.cpp APPEND PROPERTY
    COMPILE_DEFINITIONS "SHOTNOTE_CATALOGUES_FROM_PROGRAM=\"${catalogues_from_program}\"")
endif()

set(SHOTNOTE_CATALOGUES)
set(test_copies)
foreach(language IN LISTS SHOTNOTE_LANGUAGES)
  set(folder ${CMAKE_BINARY_DIR}/locale/${language}/LC_MESSAGES)
  set(catalogue ${folder}/shotnote.mo)
  # --check: the header, the format of every text, and nothing that conflicts with the domain.
  add_custom_command(
    OUTPUT ${catalogue}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${SHOTNOTE_MSGFMT} --check -o ${catalogue} ${SHOTNOTE_PO_DIR}/${language}.po
    DEPENDS ${SHOTNOTE_PO_DIR}/${language}.po
    COMMENT "Compiling the catalogue of ${language}")
  list(APPEND SHOTNOTE_CATALOGUES ${catalogue})
  install(FILES ${catalogue} DESTINATION ${SHOTNOTE_CATALOGUE_DESTINATION}/${language}/LC_MESSAGES)
  # The tests' copy of the program with shortened limits finds them beside it too, where the
  # Windows program looks for them.
  if(TARGET shotnote-notify-short-limits AND WIN32)
    set(copy ${CMAKE_BINARY_DIR}/short-limits/locale/${language}/LC_MESSAGES/shotnote.mo)
    add_custom_command(
      OUTPUT ${copy}
      COMMAND ${CMAKE_COMMAND} -E copy ${catalogue} ${copy}
      DEPENDS ${catalogue}
      COMMENT "Copying the catalogue of ${language} for the tests' copy of shotnote-notify")
    list(APPEND test_copies ${copy})
  endif()
endforeach()
add_custom_target(catalogues ALL DEPENDS ${SHOTNOTE_CATALOGUES} ${test_copies})

# The examples of the settings file: SHOTNOTE_SETTINGS_EXAMPLES, and installed below
# SHOTNOTE_EXAMPLES_DESTINATION.
set(example_maker ${PROJECT_SOURCE_DIR}/packaging/common/notify_conf.py)
set(SHOTNOTE_SETTINGS_EXAMPLES)
foreach(language en ${SHOTNOTE_LANGUAGES})
  if(language STREQUAL "en")
    set(folder ${CMAKE_BINARY_DIR}/examples)
    set(catalogue)
  else()
    set(folder ${CMAKE_BINARY_DIR}/examples/${language})
    set(catalogue ${CMAKE_BINARY_DIR}/locale/${language}/LC_MESSAGES/shotnote.mo)
  endif()
  add_custom_command(
    OUTPUT ${folder}/notify.conf
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${Python3_EXECUTABLE} ${example_maker} ${CMAKE_BINARY_DIR}/locale ${language}
            ${folder}/notify.conf
    DEPENDS ${example_maker} ${catalogue}
    COMMENT "Writing the example settings file of ${language}")
  list(APPEND SHOTNOTE_SETTINGS_EXAMPLES ${folder}/notify.conf)
  file(RELATIVE_PATH below ${CMAKE_BINARY_DIR}/examples ${folder})
  install(FILES ${folder}/notify.conf DESTINATION ${SHOTNOTE_EXAMPLES_DESTINATION}/${below})
endforeach()
add_custom_target(settings_examples ALL DEPENDS ${SHOTNOTE_SETTINGS_EXAMPLES})

# shotnote_translated_desktop_file(TEMPLATE OUTPUT [KEY...]): OUTPUT, TEMPLATE with each
# translatable key followed by that key in every language of po/LINGUAS (Name[de]=...). The
# keys are Name, GenericName, Comment and Keywords, and any named beside them.
function(shotnote_translated_desktop_file template output)
  set(keywords)
  foreach(key Name GenericName Comment Keywords ${ARGN})
    list(APPEND keywords --keyword=${key})
  endforeach()
  get_filename_component(folder ${output} DIRECTORY)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${SHOTNOTE_MSGFMT} --desktop ${keywords} --template=${template}
            -d ${SHOTNOTE_PO_DIR} -o ${output}
    DEPENDS ${template} ${SHOTNOTE_TRANSLATION_SOURCES}
    COMMENT "Translating ${output}")
endfunction()

# shotnote_translated_xml_file(TEMPLATE OUTPUT): OUTPUT, TEMPLATE with each element that the ITS
# rules of po/its mark translatable followed by its translations (xml:lang="de").
function(shotnote_translated_xml_file template output)
  file(GLOB rules ${SHOTNOTE_PO_DIR}/its/*)
  get_filename_component(folder ${output} DIRECTORY)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${CMAKE_COMMAND} -E env GETTEXTDATADIRS=${SHOTNOTE_PO_DIR}
            ${SHOTNOTE_MSGFMT} --xml --template=${template} -d ${SHOTNOTE_PO_DIR} -o ${output}
    DEPENDS ${template} ${SHOTNOTE_TRANSLATION_SOURCES} ${rules}
    COMMENT "Translating ${output}")
endfunction()

add_custom_target(update-pot
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
          -DOUTPUT=${SHOTNOTE_PO_DIR}/shotnote.pot -DXGETTEXT=${SHOTNOTE_XGETTEXT}
          -P ${PROJECT_SOURCE_DIR}/cmake/translation_template.cmake
  COMMENT "Extracting po/shotnote.pot from the files of po/POTFILES"
  VERBATIM)
# A message whose text changed keeps its old translation, marked fuzzy for the translator to
# check; messages that the template has no more are dropped.
find_program(SHOTNOTE_MSGATTRIB msgattrib REQUIRED)
set(merges)
foreach(file IN LISTS SHOTNOTE_PO_FILES)
  list(APPEND merges
       COMMAND ${SHOTNOTE_MSGMERGE} --quiet --update --backup=none --add-location=file ${file}
               ${SHOTNOTE_PO_DIR}/shotnote.pot
       COMMAND ${SHOTNOTE_MSGATTRIB} --no-obsolete --add-location=file -o ${file} ${file})
endforeach()
add_custom_target(update-po ${merges}
  COMMENT "Merging each language's file with po/shotnote.pot"
  VERBATIM)
add_dependencies(update-po update-pot)

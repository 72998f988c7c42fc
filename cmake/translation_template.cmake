# Extracts the template of shotnote's messages, po/shotnote.pot, from the files that po/POTFILES
# lists, with xgettext: run as a script (cmake -P) by the targets update-pot and update-po of
# cmake/translations.cmake, and by the check of the catalogues, which extracts it anew to
# compare. Each kind of file is read in its own language, and the messages of all of them are
# joined into the one template:
#   C++ (.cpp)                 translate("..."), translatePlural("...", "...", n) and
#                              translatable("..."), which marks a text translated where it is used
#   Python (.py, .py.in)       _("...") and ngettext("...", "...", n)
#   desktop entries (.desktop, .desktop.in, .nemo_action.in)
#                              Name, GenericName, Comment and Keywords
#   Thunar's action (.uca.xml.in)  by the rules of po/its, its name and description
# Locations name the file alone, so that the template changes with the messages only, not with
# every line moved in a source.
#
# Usage: cmake -DSOURCE_DIR=<the tree> -DOUTPUT=<file> [-DXGETTEXT=<program>]
#              -P cmake/translation_template.cmake
if(NOT SOURCE_DIR OR NOT OUTPUT)
  message(FATAL_ERROR "Give SOURCE_DIR and OUTPUT")
endif()
if(NOT XGETTEXT)
  find_program(XGETTEXT xgettext REQUIRED)
endif()

file(STRINGS ${SOURCE_DIR}/po/POTFILES listed REGEX "^[^#]")
set(cpp_files)
set(python_files)
set(desktop_files)
set(xml_files)
foreach(file IN LISTS listed)
  string(STRIP "${file}" file)
  if(file MATCHES "\\.cpp$")
    list(APPEND cpp_files ${file})
  elseif(file MATCHES "\\.py(\\.in)?$")
    list(APPEND python_files ${file})
  elseif(file MATCHES "\\.(desktop|desktop\\.in|nemo_action\\.in)$")
    list(APPEND desktop_files ${file})
  elseif(file MATCHES "\\.uca\\.xml\\.in$")
    list(APPEND xml_files ${file})
  elseif(file)
    message(FATAL_ERROR "po/POTFILES: no language is known for ${file}")
  endif()
endforeach()

get_filename_component(output ${OUTPUT} ABSOLUTE)
file(REMOVE ${output})
set(common --from-code=UTF-8 --add-comments=TRANSLATORS: --add-location=file
  --package-name=shotnote --copyright-holder=shotnote\ maintainers
  --msgid-bugs-address=maintainers@shotnote.invalid -o ${output})
# Each group: the variable of its files, then xgettext's options for them.
set(groups
  "cpp_files|-L|C++|--keyword=translate|--keyword=translatePlural:1,2|--keyword=translatable"
  "python_files|-L|Python"
  "desktop_files|-L|Desktop|--keyword=Name|--keyword=GenericName|--keyword=Comment|--keyword=Keywords"
  "xml_files")
foreach(group IN LISTS groups)
  string(REPLACE "|" ";" group "${group}")
  list(POP_FRONT group variable)
  if(NOT ${variable})
    continue()
  endif()
  set(join)
  if(EXISTS ${output})
    set(join --join-existing)
  endif()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env GETTEXTDATADIRS=${SOURCE_DIR}/po
            ${XGETTEXT} ${common} ${join} ${group} ${${variable}}
    WORKING_DIRECTORY ${SOURCE_DIR}
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "xgettext failed on ${${variable}}")
  endif()
endforeach()

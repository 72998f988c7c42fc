# The tests' own copies of the programs, whose limits that a run can wait out in full are
# shorter (src/short_limits.h), each in short-limits/ beside its program and under its name; no
# package holds them. A copy is made of its program's own files and of the files of its
# libraries that take a limit, all built with SHOTNOTE_SHORT_LIMITS, and links the program's
# libraries: the linker takes a library's object only for a symbol that nothing has defined
# yet, and the copy's own objects of those files define every symbol that theirs do. So only
# those few files are built twice, and a copy differs from its program in its limits alone.

# shotnote_short_limits_copy(COPY PROGRAM LIBRARY SOURCES...): the copy COPY of the program
# PROGRAM, from SOURCES, linked with LIBRARY.
function(shotnote_short_limits_copy copy program library)
  add_executable(${copy} ${ARGN})
  target_link_libraries(${copy} PRIVATE ${library})
  target_compile_definitions(${copy} PRIVATE SHOTNOTE_SHORT_LIMITS)
  get_target_property(name ${program} OUTPUT_NAME)
  if(NOT name)
    set(name ${program})
  endif()
  get_target_property(folder ${program} RUNTIME_OUTPUT_DIRECTORY)
  if(NOT folder)
    get_target_property(folder ${program} BINARY_DIR)
  endif()
  set_target_properties(${copy} PROPERTIES OUTPUT_NAME ${name}
    RUNTIME_OUTPUT_DIRECTORY ${folder}/short-limits)
  get_target_property(windows_program ${program} WIN32_EXECUTABLE)
  if(windows_program)
    set_target_properties(${copy} PROPERTIES WIN32_EXECUTABLE ON)
  endif()
  shotnote_harden(${copy})
endfunction()

# The protections that Debian gives the programs of its packages (dpkg-buildflags with
# hardening=+all), for the programs built from this tree on ELF platforms: a program that opens
# photos from anywhere carries the same protections as the library that parses them.
#   - fortified string and memory functions (_FORTIFY_SOURCE, which needs an optimized build),
#   - the strong stack protector and stack-clash protection,
#   - control-flow protection (-fcf-protection) where the compiler has it,
#   - position-independent executables,
#   - full RELRO with immediate binding (-z relro -z now),
#   - format strings that could be attacker-controlled are errors (-Werror=format-security).
# They reach only the targets given to shotnote_harden, never the libraries found on the
# system. The sanitizer build and the fuzzers bring their own instrumentation and are left as
# they are.
include(CheckCXXCompilerFlag)
include(CheckPIESupported)

set(SHOTNOTE_HARDENING OFF)
if(NOT WIN32 AND NOT APPLE AND NOT SHOTNOTE_SANITIZE AND NOT SHOTNOTE_FUZZ
   AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  set(SHOTNOTE_HARDENING ON)
endif()

if(SHOTNOTE_HARDENING)
  check_pie_supported(LANGUAGES CXX)
  add_library(shotnote_hardening INTERFACE)
  # Compilers that fortify by default (Ubuntu's) would warn about a second definition.
  target_compile_options(shotnote_hardening INTERFACE
    -Wformat -Werror=format-security -fstack-protector-strong
    "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  foreach(flag -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "SHOTNOTE_HAS${flag}" has_flag)
    check_cxx_compiler_flag(${flag} ${has_flag})
    if(${has_flag})
      target_compile_options(shotnote_hardening INTERFACE ${flag})
    endif()
  endforeach()
  target_link_options(shotnote_hardening INTERFACE LINKER:-z,relro LINKER:-z,now)
endif()

# shotnote_harden(target...): builds the targets with the protections above, where they apply.
function(shotnote_harden)
  if(NOT SHOTNOTE_HARDENING)
    return()
  endif()
  foreach(target IN LISTS ARGN)
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    target_link_libraries(${target} PRIVATE shotnote_hardening)
  endforeach()
endfunction()

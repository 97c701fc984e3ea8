# TAMRIX_HARDENING: every program is built with the flags that Debian builds
# its packages with (dpkg-buildflags, with all hardening features): stack
# protector, format checks, _FORTIFY_SOURCE, PIE, -z relro and -z now. The
# build type keeps choosing the optimisation and debug information (-O, -g).
# AddressSanitizer checks the buffers itself and does not see the calls that
# _FORTIFY_SOURCE turns into checked ones, so an ASan build leaves that one
# out. scripts/package.sh and scripts/test.sh turn the option on; the
# package test checks every binary for the features.
option(TAMRIX_HARDENING "Build with Debian's hardening flags (dpkg-buildflags)" OFF)
if(NOT TAMRIX_HARDENING)
  return()
endif()
find_program(TAMRIX_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)

# tamrix_debian_flags(VAR KIND): the flags of one kind (CPPFLAGS, CXXFLAGS,
# LDFLAGS, ...) as a list, without -O and -g.
function(tamrix_debian_flags var kind)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                          ${TAMRIX_DPKG_BUILDFLAGS} --get ${kind}
                  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                  OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  list(FILTER flags EXCLUDE REGEX "^-(O.*|g.*)$")
  if(TAMRIX_ASAN)
    list(FILTER flags EXCLUDE REGEX "^-D_FORTIFY_SOURCE")
  endif()
  set(${var} ${flags} PARENT_SCOPE)
endfunction()

tamrix_debian_flags(cppflags CPPFLAGS)
tamrix_debian_flags(cflags CFLAGS)
tamrix_debian_flags(cxxflags CXXFLAGS)
tamrix_debian_flags(ldflags LDFLAGS)
foreach(flag IN LISTS cppflags cflags)
  add_compile_options($<$<COMPILE_LANGUAGE:C>:${flag}>)
endforeach()
foreach(flag IN LISTS cppflags cxxflags)
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:${flag}>)
endforeach()
add_link_options(${ldflags})
# Executables are position-independent (PIE), whatever the compiler's default.
include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
message(STATUS "Debian build flags: ${cppflags} ${cxxflags} ${ldflags}")

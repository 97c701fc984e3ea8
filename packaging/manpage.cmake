# Writes a gzip-compressed manual page: the hand-written head HEAD followed
# by the --help text of PROGRAM, as preformatted text.
#   cmake -DPROGRAM=... -DHEAD=... -DOUT=....1.gz -DVERSION=... -P manpage.cmake
set(ENV{QT_QPA_PLATFORM} offscreen)
# The text is what matters here; a leak report of an instrumented build at
# exit must not stop the page.
set(ENV{ASAN_OPTIONS} detect_leaks=0)
execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE rc ERROR_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help failed: ${rc}")
endif()
file(READ ${HEAD} head)
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  string(TIMESTAMP date "%Y-%m-%d" UTC)
else()
  string(TIMESTAMP date "%Y-%m-%d")
endif()
string(REPLACE "@DATE@" "${date}" head "${head}")
string(REPLACE "@VERSION@" "${VERSION}" head "${head}")
# Backslashes first, then lines that would start a request.
string(REPLACE "\\" "\\e" help "${help}")
string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
get_filename_component(name ${OUT} NAME_WLE)
get_filename_component(dir ${OUT} DIRECTORY)
file(WRITE ${dir}/${name} "${head}.nf\n.ft CR\n${help}.ft R\n.fi\n")
file(REMOVE ${OUT})
execute_process(COMMAND gzip -9n ${dir}/${name} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "gzip failed")
endif()

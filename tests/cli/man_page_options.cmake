# Fails when the OPTIONS section of the manual page MAN_PAGE and `CLI --help` name different
# long options: each option of the help needs its entry there, and the page may describe no
# option the tool lacks. Run as cmake -DCLI=... -DMAN_PAGE=... -P man_page_options.cmake.
function(long_options text out)
  string(REGEX MATCHALL "--[a-z][a-z0-9-]*" options "${text}")
  list(REMOVE_DUPLICATES options)
  list(SORT options)
  set(${out} "${options}" PARENT_SCOPE)
endfunction()

execute_process(COMMAND ${CLI} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${CLI} --help ended with ${status}")
endif()
long_options("${help}" help_options)

# The section's words as they print: no comment lines, "\-" a dash, no font changes.
file(READ ${MAN_PAGE} page)
string(REGEX MATCH "\n\\.SH OPTIONS\n(.*)" page "${page}")
string(REGEX REPLACE "\n\\.SH .*" "" page "${CMAKE_MATCH_1}")
string(REGEX REPLACE "(^|\n)\\.\\\\\"[^\n]*" "" page "${page}")
string(REPLACE "\\-" "-" page "${page}")
string(REGEX REPLACE "\\\\f(\\[[A-Z]*\\]|[A-Z])" "" page "${page}")
long_options("${page}" page_options)

if(NOT help_options STREQUAL page_options)
  message(FATAL_ERROR "--help names: ${help_options}\n${MAN_PAGE} names: ${page_options}")
endif()
message(STATUS "both name ${help_options}")

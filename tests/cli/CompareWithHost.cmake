# Runs the cross build's discplan-calc (under its emulator) and the host build's on every case of
# CASES, and requires the same standard output, error output and exit status, byte for byte.
#   cmake -DCROSS=<program> -DHOST=<program> -DCASES=<file> -P CompareWithHost.cmake
# A case is one line of arguments as a shell would split them; "=> text" after them names a text
# the host's output must contain, so that the reference itself is checked too.
if(NOT EXISTS "${HOST}")
  message(FATAL_ERROR "No host build of discplan-calc at ${HOST}: build the default preset first")
endif()
set(ENV{LC_ALL} C)

file(STRINGS "${CASES}" lines)
set(failures 0)
set(compared 0)
foreach(line IN LISTS lines)
  if(line MATCHES "^[ \t]*(#|$)")
    continue()
  endif()
  set(expected "")
  if(line MATCHES "^(.*) => (.*)$")
    set(line "${CMAKE_MATCH_1}")
    set(expected "${CMAKE_MATCH_2}")
  endif()
  separate_arguments(args UNIX_COMMAND "${line}")
  execute_process(COMMAND "${CROSS}" ${args} OUTPUT_VARIABLE crossOut ERROR_VARIABLE crossErr
                  RESULT_VARIABLE crossCode)
  execute_process(COMMAND "${HOST}" ${args} OUTPUT_VARIABLE hostOut ERROR_VARIABLE hostErr
                  RESULT_VARIABLE hostCode)
  math(EXPR compared "${compared} + 1")
  if(NOT crossOut STREQUAL hostOut OR NOT crossErr STREQUAL hostErr
     OR NOT crossCode STREQUAL hostCode)
    math(EXPR failures "${failures} + 1")
    message(SEND_ERROR "Differs: ${line}\n--- host (exit ${hostCode}):\n${hostOut}${hostErr}"
                       "--- cross (exit ${crossCode}):\n${crossOut}${crossErr}")
  elseif(expected AND NOT hostOut MATCHES "${expected}")
    math(EXPR failures "${failures} + 1")
    message(SEND_ERROR "The host's output for ${line} lacks '${expected}':\n${hostOut}")
  endif()
endforeach()
message(STATUS "${compared} cases compared, ${failures} failed")

# Runs a program with --version (through EMULATOR, if given) and checks that
# it prints EXPECTED as its one line on standard output, nothing on standard
# error, and exits with 0.
#   cmake -DEXE=... [-DEMULATOR="env;...;wine"] -DEXPECTED="Davrinex 1.0" -P program_version.cmake
execute_process(COMMAND ${EMULATOR} "${EXE}" --version
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${EXE} --version: exit ${status}: ${err}")
endif()
# Windows programs end their lines with CR LF.
string(REGEX REPLACE "\r?\n$" "" line "${out}")
if(NOT line STREQUAL EXPECTED)
  message(FATAL_ERROR "${EXE} --version printed \"${out}\", not \"${EXPECTED}\"")
endif()
if(NOT err STREQUAL "")
  message(FATAL_ERROR "${EXE} --version wrote to standard error: ${err}")
endif()

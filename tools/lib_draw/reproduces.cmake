# Runs an artwork generator into a scratch folder and checks that it writes
# exactly the committed files, so that a change to a generator cannot go
# unnoticed without its assets being drawn again. Run as a script:
#   cmake -DTOOL=<program> -DWORK=<folder> -DEXPECTED="<file>;<file>" -P reproduces.cmake
# The program receives one output path per expected file, in that order.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(outputs)
foreach(expected IN LISTS EXPECTED)
  get_filename_component(name "${expected}" NAME)
  list(APPEND outputs "${WORK}/${name}")
endforeach()
execute_process(COMMAND "${TOOL}" ${outputs} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TOOL} failed: ${result}")
endif()
foreach(expected IN LISTS EXPECTED)
  get_filename_component(name "${expected}" NAME)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${WORK}/${name}" "${expected}"
                  RESULT_VARIABLE different)
  if(different)
    message(FATAL_ERROR "${name} differs from what ${TOOL} draws now; run the tool again")
  endif()
endforeach()

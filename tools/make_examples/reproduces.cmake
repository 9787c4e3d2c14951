# Runs make_examples into a scratch folder and checks that every log it
# writes is the committed one in examples/, byte for byte. Run as a script:
#   cmake -DTOOL=<make_examples> -DWORK=<folder> -DEXAMPLES=<examples folder> -P reproduces.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND "${TOOL}" "${WORK}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TOOL} failed: ${result}")
endif()
file(GLOB written RELATIVE "${WORK}" "${WORK}/*")
if(NOT written)
  message(FATAL_ERROR "${TOOL} wrote nothing")
endif()
foreach(name IN LISTS written)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${WORK}/${name}" "${EXAMPLES}/${name}"
                  RESULT_VARIABLE different)
  if(different)
    message(FATAL_ERROR "examples/${name} differs from what ${TOOL} writes now; run the tool again")
  endif()
endforeach()

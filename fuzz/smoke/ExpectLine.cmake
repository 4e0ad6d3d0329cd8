# Runs a smoke driver on one input with the engine's log on standard error
# and its temporary folder pointed at a fresh one; fails when the run fails,
# when the log lacks the expected line, or when the run leaves anything in
# the temporary folder.
#   -DBINARY=<smoke driver> -DINPUT=<input file> -DEXPECT=<text within a line>
#   -DTEMP=<folder, made and removed here>
file(REMOVE_RECURSE "${TEMP}")
file(MAKE_DIRECTORY "${TEMP}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E env FUZZ_LOG=1 "TMPDIR=${TEMP}" "${BINARY}" "${INPUT}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE log)
file(GLOB left LIST_DIRECTORIES true "${TEMP}/*")
file(REMOVE_RECURSE "${TEMP}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${BINARY} ${INPUT} failed: ${rc}\n${log}")
endif()
string(FIND "${log}" "${EXPECT}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${BINARY} ${INPUT} did not log \"${EXPECT}\":\n${log}")
endif()
if(left)
  message(FATAL_ERROR "${BINARY} ${INPUT} left ${left} in its temporary folder")
endif()

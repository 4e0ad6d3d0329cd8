# Runs a test binary whole with its default settings folder pointed at a
# fresh, empty one, and fails when the binary fails or leaves anything
# there, a file or a folder (an empty one too: asking for the writable path
# makes it): a test's settings belong in its own temporary folder, never in
# the folder of the user running the suite.
#   -DBINARY=<test binary> -DDATA_HOME=<folder, made and removed here>
file(REMOVE_RECURSE "${DATA_HOME}")
file(MAKE_DIRECTORY "${DATA_HOME}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E env "XDG_DATA_HOME=${DATA_HOME}" "${BINARY}"
                RESULT_VARIABLE rc)
file(GLOB_RECURSE written LIST_DIRECTORIES true "${DATA_HOME}/*")
file(REMOVE_RECURSE "${DATA_HOME}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${BINARY} failed: ${rc}")
endif()
if(written)
  message(FATAL_ERROR "${BINARY} left in the default settings folder: ${written}")
endif()

# Run as a test: `ctest -L threads` must select the threaded tests one by one
# (session, receiver, start-up) and leave the others out. Invoked with
# -DCTEST=<ctest> from the build folder.
execute_process(COMMAND ${CTEST} -N -L threads OUTPUT_VARIABLE listed RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ctest -N -L threads failed (${rc})")
endif()
foreach(test
    "FileDownloadTest.ConcurrentCallsDoNotShareState"
    "Senders.EachSenderSendsItsCommandAndFields"
    "FileCheckTest.OutcomesOfTheFetchedList"
    "tests_session.whole")
  string(FIND "${listed}" ": ${test}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "ctest -L threads does not select ${test}")
  endif()
endforeach()
string(FIND "${listed}" ": Astar.FreeMapStepCosts\n" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "ctest -L threads selects the unthreaded Astar.FreeMapStepCosts")
endif()

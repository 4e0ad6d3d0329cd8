# The desktop host's scripted player is tested as its own unit; the host
# binary itself is run as a child process.
target_sources(${TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/host/ScriptedPlayer.cpp
                                      ${CMAKE_SOURCE_DIR}/host/LineWriter.cpp)
target_include_directories(${TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/host)

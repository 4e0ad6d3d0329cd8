# The devserver's default scenario, which the raid test extends with a base
# that falls at once.
target_compile_definitions(${TEST_TARGET} PRIVATE
  GAME_DEVSERVER_SCENARIO="${CMAKE_SOURCE_DIR}/tools/devserver/scenarios/default.txt")

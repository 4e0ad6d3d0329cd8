# The devserver's default scenario, which the raid test extends with a base
# that falls at once, and the demo's script, which `make run` plays.
target_compile_definitions(${TEST_TARGET} PRIVATE
  GAME_DEVSERVER_SCENARIO="${CMAKE_SOURCE_DIR}/tools/devserver/scenarios/default.txt"
  GAME_DEMO_SCRIPT="${CMAKE_SOURCE_DIR}/host/demo.txt")

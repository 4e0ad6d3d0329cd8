# The devserver's default scenario, which the raid test extends with a base
# that falls at once, the demo's script, which `make run` plays, and the
# folder of the named demos (`make run DEMO=<name>`), and the README, whose
# table of demos is held against that folder.
target_compile_definitions(${TEST_TARGET} PRIVATE
  GAME_DEVSERVER_SCENARIO="${CMAKE_SOURCE_DIR}/tools/devserver/scenarios/default.txt"
  GAME_DEMO_SCRIPT="${CMAKE_SOURCE_DIR}/host/demo.txt"
  GAME_NAMED_DEMOS="${CMAKE_SOURCE_DIR}/tools/devserver/scenarios"
  GAME_README="${CMAKE_SOURCE_DIR}/README.md")

# The host paces its frames to real time and plays whole demo scripts (the
# buildings demo twice): on a loaded machine a walk takes several times its
# game time, so these tests get more real time than the others. The walks
# themselves end on the host's own frame count.
set(TEST_TIMEOUT 1800)

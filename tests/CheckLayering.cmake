# Run as a test: the battle simulation (Classes/battlesim) includes nothing of
# the screens that show it (Classes/battlescreens) nor of the home base
# (Classes/base); it reaches them through its own interfaces
# (GeneralSkillShowImpl, SkillCooldown, BuildingHost). Invoked with
# -DSOURCE_DIR=<the source tree>.
file(GLOB files ${SOURCE_DIR}/Classes/battlesim/*.h ${SOURCE_DIR}/Classes/battlesim/*.cpp)
if(NOT files)
  message(FATAL_ERROR "no sources under ${SOURCE_DIR}/Classes/battlesim")
endif()
set(found "")
foreach(file ${files})
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](battlescreens|base)/")
  foreach(line ${lines})
    file(RELATIVE_PATH shown ${SOURCE_DIR} ${file})
    string(APPEND found "\n  ${shown}: ${line}")
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "Classes/battlesim includes the screens or the home base:${found}")
endif()

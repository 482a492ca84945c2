# Proves the floor check on small trees of its own: includes that point down or stay on a floor pass; one that
# points up fails and is named, and so does an allowed arrow that is gone.
# Run as: cmake -DSCRATCH=<empty dir> -P scripts/CheckFloorsProbe.cmake
set(check ${CMAKE_CURRENT_LIST_DIR}/CheckFloors.cmake)

# case: name;expect (pass|fail);the text a failure must name;allowed arrows;then file=line pairs
function(probe name expect needle allowed)
  set(root ${SCRATCH}/${name})
  file(REMOVE_RECURSE ${root})
  foreach(pair ${ARGN})
    string(REPLACE "=" ";" parts "${pair}")
    list(GET parts 0 file)
    list(GET parts 1 line)
    file(WRITE ${root}/${file} "${line}\n")
  endforeach()
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${root} "-DFLOORS_ALLOWED=${allowed}" -P ${check}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(expect STREQUAL "pass" AND NOT rc EQUAL 0)
    message(SEND_ERROR "${name}: the check failed on a tree it should pass:\n${err}")
  elseif(expect STREQUAL "fail")
    if(rc EQUAL 0)
      message(SEND_ERROR "${name}: the check passed a tree it should fail")
    elseif(NOT err MATCHES "${needle}")
      message(SEND_ERROR "${name}: the failure does not name \"${needle}\":\n${err}")
    endif()
  endif()
endfunction()

probe(down pass "" ""
  "guests/Job.cpp=#include \"core/Tags.h\"" "core/Tags.h=#pragma once" "level/Hub.cpp=#include \"ui/Hud.h\"")
probe(same_floor pass "" "" "guests/Job.cpp=#include \"guests/Client.h\"")
probe(up fail "core/Save.h -> guests/Job.h" "" "core/Save.h=#include \"guests/Job.h\"")
probe(up_spaced_angle fail "economy/Shop.cpp -> ui/Hud.h" "" "economy/Shop.cpp=  #  include <ui/Hud.h>")
probe(up_to_hub fail "staff/Helper.cpp -> level/LevelManager.h" ""
  "staff/Helper.cpp=#include \"level/LevelManager.h\"")
probe(up_allowed pass "" "core/Save.h -> guests/Job.h" "core/Save.h=#include \"guests/Job.h\"")
probe(allowed_gone fail "core/Save.h -> guests/Job.h.*gone" "core/Save.h -> guests/Job.h"
  "core/Save.h=#include \"core/Tags.h\"")

# Fails when a game folder includes a folder above it: the game's floors, bottom to top, and includes point down.
# Run as: cmake -DROOT=<source dir> -P scripts/CheckFloors.cmake (the FloorIncludes test).
#   core       save data, the progress holder, sound, tags
#   analytics  outside services
#   player     the player, what they carry, pick up and throw, the camera
#   guests     guests and the places that serve them: desks, queues, pods, jobs, money piles
#   staff      helpers, who work the guests' jobs
#   economy    what coins buy: places to unlock and upgrades
#   ui         the HUD, dialogs, tutorial and hints
#   level      the level hub that registers the level's places and people, restores them and saves
set(floors core analytics player guests staff economy ui level)

# Upward includes allowed for now, as "file -> header" (none today: keep it so). An entry that no longer matches
# fails too, so the list only shrinks. -DFLOORS_ALLOWED=... replaces it (the probe checks a tree of its own).
set(allowed "")
if(DEFINED FLOORS_ALLOWED)
  set(allowed ${FLOORS_ALLOWED})
endif()

list(JOIN floors "|" alternatives)
set(bad "")
set(seen "")
set(rank 0)
foreach(floor ${floors})
  file(GLOB_RECURSE sources RELATIVE ${ROOT} ${ROOT}/${floor}/*.h ${ROOT}/${floor}/*.cpp)
  foreach(f ${sources})
    file(STRINGS ${ROOT}/${f} hits REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](${alternatives})/")
    foreach(h ${hits})
      string(REGEX REPLACE "^[^<\"]*[<\"]([^>\"]+)[>\"].*$" "\\1" header "${h}")
      string(REGEX REPLACE "/.*$" "" target "${header}")
      list(FIND floors ${target} to)
      if(to GREATER rank)
        set(arrow "${f} -> ${header}")
        list(FIND allowed "${arrow}" known)
        if(known LESS 0)
          list(APPEND bad "${arrow}  (${floor} is below ${target})")
        else()
          list(APPEND seen "${arrow}")
        endif()
      endif()
    endforeach()
  endforeach()
  math(EXPR rank "${rank} + 1")
endforeach()

foreach(a ${allowed})
  list(FIND seen "${a}" found)
  if(found LESS 0)
    list(APPEND bad "${a}  (listed as allowed but gone: take it off the list)")
  endif()
endforeach()
if(bad)
  list(JOIN floors " < " order)
  list(JOIN bad "\n  " text)
  message(FATAL_ERROR "Game folders include only folders below them (${order}):\n  ${text}")
endif()

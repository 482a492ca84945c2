# Fails when a source below the backends includes SDL2, OpenGL, OpenAL or a backend header.
# Run as: cmake -DROOT=<source dir> -P scripts/CheckLayers.cmake
file(GLOB_RECURSE lower RELATIVE ${ROOT}
  ${ROOT}/platform/*.h ${ROOT}/platform/*.cpp
  ${ROOT}/core/*.h ${ROOT}/core/*.cpp ${ROOT}/player/*.h ${ROOT}/player/*.cpp
  ${ROOT}/guests/*.h ${ROOT}/guests/*.cpp ${ROOT}/staff/*.h ${ROOT}/staff/*.cpp
  ${ROOT}/economy/*.h ${ROOT}/economy/*.cpp ${ROOT}/ui/*.h ${ROOT}/ui/*.cpp
  ${ROOT}/analytics/*.h ${ROOT}/analytics/*.cpp ${ROOT}/level/*.h ${ROOT}/level/*.cpp
  ${ROOT}/examples/*.h ${ROOT}/examples/*.cpp
  ${ROOT}/app/*.h ${ROOT}/app/*.cpp ${ROOT}/tests/support/*.h ${ROOT}/tests/support/*.cpp)
# The backends themselves and the window-side app code (app/window/, the binary's main with it) may use them.
list(FILTER lower EXCLUDE REGEX "^platform/backends/|^app/window/")
set(forbidden "#[ \t]*include[ \t]*[<\"](SDL|SDL2/|epoxy/|GL/|AL/|platform/backends/|app/window/)")
set(bad "")
foreach(f ${lower})
  file(STRINGS ${ROOT}/${f} hits REGEX "${forbidden}")
  foreach(h ${hits})
    string(STRIP "${h}" h)
    list(APPEND bad "${f}: ${h}")
  endforeach()
endforeach()
if(bad)
  list(JOIN bad "\n  " text)
  message(FATAL_ERROR "These lower-layer files include window, GL or audio-device headers:\n  ${text}")
endif()

# The engine, its examples and its tests are below the game: a quoted include of theirs names platform/, examples/,
# the engine's test support, an engine test folder or the generated shaders, and nothing else (so a game folder
# made later is caught too); an angle-bracket one never names a game folder or app/. Engine test folders come from
# the build (ENGINE_TEST_DIRS, comma-separated); tests/support/game/ is the game's part.
set(engine_globs ${ROOT}/platform/*.h ${ROOT}/platform/*.cpp ${ROOT}/examples/*.h ${ROOT}/examples/*.cpp
  ${ROOT}/tests/support/*.h ${ROOT}/tests/support/*.cpp)
set(allowed platform examples support shaders)
if(ENGINE_TEST_DIRS)
  string(REPLACE "," ";" engine_test_dirs "${ENGINE_TEST_DIRS}")
  foreach(d ${engine_test_dirs})
    list(APPEND engine_globs ${ROOT}/tests/${d}/*.h ${ROOT}/tests/${d}/*.cpp)
    list(APPEND allowed ${d})
  endforeach()
endif()
file(GLOB_RECURSE engine_files RELATIVE ${ROOT} ${engine_globs})
list(FILTER engine_files EXCLUDE REGEX "^tests/support/game/")
set(game_folders "core|player|guests|staff|economy|ui|analytics|level|app")
set(folder_include "#[ \t]*include[ \t]*(\"[^\"/]+/|<(${game_folders})/)")
set(bad "")
foreach(f ${engine_files})
  file(STRINGS ${ROOT}/${f} hits REGEX "${folder_include}")
  foreach(h ${hits})
    string(REGEX MATCH "[\"<]([^\"/]+)/([^\">]*)" m "${h}")
    set(rest "${CMAKE_MATCH_2}")
    list(FIND allowed "${CMAKE_MATCH_1}" known)
    if(h MATCHES "<" OR known EQUAL -1 OR rest MATCHES "^game/")
      string(STRIP "${h}" h)
      list(APPEND bad "${f}: ${h}")
    endif()
  endforeach()
endforeach()
if(bad)
  list(JOIN bad "\n  " text)
  message(FATAL_ERROR "These engine files include the game or app/ (the engine must build and link without them):\n  ${text}")
endif()

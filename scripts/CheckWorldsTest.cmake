# Runs CheckWorlds.cmake on a small made-up tree and checks it names exactly the implicit reads, and only in game folders.
# Run as: cmake -DROOT=<source dir> -DWORK=<scratch dir> -P scripts/CheckWorldsTest.cmake
cmake_minimum_required(VERSION 3.20)
file(REMOVE_RECURSE ${WORK})
set(implicit [=[
  globalControl = GlobalControl::instance;
  if (LevelManager::instance) Go();
  LevelManager::instance->Go();
  auto* hud = UI_Manager::instance.Get();
  Use(*SoundManager::instance);
  if (instance.Get() != this) return;
  World* w = World::Current();

  return a[0] ? x : LevelManager::instance
]=])
set(named [=[
Instance<GlobalControl> GlobalControl::instance;
  static Instance<Hub> instance;
  ClaimPersistentInstance(*this, instance);
  ClaimLevelInstance<LevelState>(*this, LevelState::instance);
  globalControl = GlobalControl::instance(world());
  const Hub* hub = Hub::instance.Get(&world());
  instance.Set(w, this);
  // the first instance; a second instance -> goes
  int reinstance = 0;
  Use("x;y[");
]=])
file(WRITE ${WORK}/hub/Implicit.cpp "${implicit}")
file(WRITE ${WORK}/hub/Named.h "${named}")
foreach(notGame platform app tests)
  file(WRITE ${WORK}/${notGame}/Implicit.cpp "${implicit}")
endforeach()

execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${WORK} -P ${ROOT}/scripts/CheckWorlds.cmake
  RESULT_VARIABLE rc ERROR_VARIABLE out)
if(rc EQUAL 0)
  message(FATAL_ERROR "the check passed a tree with implicit reads")
endif()
string(REGEX MATCHALL "[A-Za-z]+/[A-Za-z]+\\.(cpp|h):[0-9]+" reported "${out}")
# A bracket argument drops its first newline, so the lines count from the first read; the blank one counts.
set(expected hub/Implicit.cpp:1 hub/Implicit.cpp:2 hub/Implicit.cpp:3 hub/Implicit.cpp:4 hub/Implicit.cpp:5
  hub/Implicit.cpp:6 hub/Implicit.cpp:7 hub/Implicit.cpp:9)
if(NOT reported STREQUAL expected)
  message(FATAL_ERROR "expected ${expected}\nreported ${reported}\n${out}")
endif()

file(REMOVE ${WORK}/hub/Implicit.cpp)
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${WORK} -P ${ROOT}/scripts/CheckWorlds.cmake
  RESULT_VARIABLE rc ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the check failed a tree whose game code names its world:\n${out}")
endif()
file(REMOVE_RECURSE ${WORK})

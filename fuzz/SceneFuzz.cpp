// Fuzzes scene files and their fragments: the input is a scene, a NUL byte, then a fragment it may include.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>

#include "platform/Log.h"
#include "platform/Types.h"
#include "platform/World.h"

using namespace orbit;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view all(reinterpret_cast<const char*>(data), size);
  const size_t cut = all.find('\0');
  WorldOptions o;
  World world(o);
  world.RegisterSceneSource("Fuzz", std::string(all.substr(0, cut)));
  if (cut != std::string_view::npos) world.RegisterSceneSource("Frag", std::string(all.substr(cut + 1)));
  try {
    world.LoadSceneNow("Fuzz");
    world.Step(3, 1.0 / 60.0);
    (void)world.Dump().dump();
  } catch (const SceneError&) {
    // A clear error for a bad scene is the expected outcome.
  }
  return 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Log::SetQuiet(true);
  return 0;
}

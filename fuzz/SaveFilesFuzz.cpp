// Fuzzes the two save files through the real boot path: load both, then save them back as one commit.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"
#include "core/GlobalControl.h"
#include "platform/Log.h"
#include "platform/World.h"

using namespace orbit;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The input holds the player file, a NUL byte, then the level file.
  std::string_view all(reinterpret_cast<const char*>(data), size);
  const size_t cut = all.find('\0');
  std::string_view playerText = all.substr(0, cut);
  std::string_view levelText = cut == std::string_view::npos ? std::string_view() : all.substr(cut + 1);
  fuzz::ClearScratch();
  const std::string& dir = fuzz::ScratchDir();
  fuzz::WriteFile(dir + "/PlayerData.json", playerText.data(), playerText.size());
  if (cut != std::string_view::npos) {
    // Whatever level the player file names, the level text is what it finds.
    for (int n : {0, 1, 2, 3}) fuzz::WriteFile(dir + "/LevelData" + std::to_string(n) + ".json", levelText.data(), levelText.size());
  }
  WorldOptions o;
  o.dataDir = dir;
  World world(o);
  world.RegisterSceneSource("Boot", R"({"objects":[{"name":"GlobalControl","behaviours":[{"type":"GlobalControl"}]}]})");
  world.LoadSceneNow("Boot");
  GlobalControl& gc = *GlobalControl::instance;
  gc.LoadPlayerData();
  gc.LoadLevelData();
  gc.SaveProgress();
  gc.LoadPlayerData();
  gc.LoadLevelData();
  return 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Log::SetQuiet(true);
  return 0;
}

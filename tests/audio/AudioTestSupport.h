// Small audio scenes for the tests: a tone clip of a chosen length and a boot scene holding the sound manager.
#pragma once
#include <string>

#include "WorldFixture.h"
#include "platform/Audio.h"

namespace orbit::test {

// A quiet sine of the given length, added to the world's library under name.
inline const AudioClip* AddTone(World& w, const std::string& name, double seconds, int rate = 8000) {
  std::vector<float> samples(size_t(seconds * rate));
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = 0.25f * float((i % 20) < 10 ? 1 : -1);
  AudioClip c(name, rate, std::move(samples));
  return w.Service<AudioSystem>().AddClip(std::move(c));
}

// The sound manager on a root of its own, its six sources as children, clips from the game's bank.
inline std::string BootScene(const std::string& musicClip = "null", const std::string& name = "Audio") {
  auto source = [](const char* n, const std::string& clip, bool loop) {
    return std::string(R"({"name":")") + n + R"(","behaviours":[{"type":"AudioSource","fields":{"clip":)" + clip +
           R"(,"loop":)" + (loop ? "true" : "false") + "}}]}";
  };
  return R"({"objects":[{"name":")" + name + R"(","behaviours":[{"type":"SoundManager","fields":{
      "efxSource":")" + name + R"(/Efx","efxSource2":")" + name + R"(/Efx2",
      "playerEfxSource":")" + name + R"(/PlayerEfx","playerEfxSource2":")" + name + R"(/PlayerEfx2",
      "musicSource":")" + name + R"(/Music","waterSource":")" + name + R"(/Water",
      "ambientSound":["ambient1","ambient2","ambient3"],"button":"button","pickMoney":"pickMoney",
      "newObject":"newObject","win":"win","dropItem":"dropItem","water":"water"}}],
    "children":[)" +
         source("Efx", "null", false) + "," + source("Efx2", "null", false) + "," + source("PlayerEfx", "null", false) +
         "," + source("PlayerEfx2", "null", false) + "," + source("Music", musicClip, true) + "," +
         source("Water", "null", true) + "]}]}";
}

}  // namespace orbit::test
